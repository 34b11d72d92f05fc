// The window's settings in the registry of the machine the test runs on
// (Wine's prefix under scripts/windows.sh).
#include "app/win32/registry_settings_store.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vorobsl
