// The window's settings in the registry of the machine the test runs on
// (Wine's prefix under scripts/windows.sh).
#include "app/win32/registry_settings_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/app/window/stored_flag_cases.h"

namespace vorobsl {
namespace {

constexpr const char* kKey = "Software\\Halvern Devices, Inc\\VoroBSL";

class RegistrySettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

  static DWORD ValueType(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0;
    RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return type;
  }
};

TEST_F(RegistrySettingsStoreTest, FirstRunMakesTheKeyAndReadsDefaults) {
  RegistrySettingsStore store;
  const StoredSettings settings = store.Read();
  EXPECT_FALSE(settings.findAllComms);
  EXPECT_FALSE(settings.verboseLog);
  EXPECT_FALSE(settings.commPort.has_value());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistrySettingsStoreTest, WritesAllThreeAndReadsThemBack) {
  RegistrySettingsStore store;
  ASSERT_TRUE(store.Write({true, false, "COM5"}));
  EXPECT_EQ(ValueType("FindAllComms"), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ValueType("VerboseLog"), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ValueType("CommPort"), static_cast<DWORD>(REG_SZ));
  StoredSettings settings = store.Read();
  EXPECT_TRUE(settings.findAllComms);
  EXPECT_FALSE(settings.verboseLog);
  EXPECT_EQ(settings.commPort, "COM5");

  // No port chosen: an empty name is stored, and read back as stored.
  ASSERT_TRUE(store.Write({false, true, std::nullopt}));
  settings = store.Read();
  EXPECT_FALSE(settings.findAllComms);
  EXPECT_TRUE(settings.verboseLog);
  EXPECT_EQ(settings.commPort, "");
}

// Flags stored as text (by hand, or by an older program) read as the Qt
// window reads its own; numbers are true when not zero.
TEST_F(RegistrySettingsStoreTest, FlagsStoredAsTextReadAsTheQtWindowReadsThem) {
  RegistrySettingsStore store;
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  for (const testing::StoredFlagCase& c : testing::kStoredFlagCases) {
    const DWORD size = static_cast<DWORD>(std::strlen(c.text) + 1);
    RegSetValueExA(key, "FindAllComms", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.text), size);
    RegSetValueExA(key, "VerboseLog", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.text), size);
    EXPECT_EQ(store.Read().findAllComms, c.on) << c.text;
    EXPECT_EQ(store.Read().verboseLog, c.on) << c.text;
  }
  const DWORD two = 2;
  RegSetValueExA(key, "FindAllComms", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two),
                 sizeof two);
  EXPECT_TRUE(store.Read().findAllComms);
  RegCloseKey(key);
}

}  // namespace
}  // namespace vorobsl
