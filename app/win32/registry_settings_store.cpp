/*
 * Reads and writes the three settings under HKEY_CURRENT_USER. Each call opens the key, creating
 * it if missing, and closes it before returning. A key that cannot be opened gives the defaults
 * StoredSettings starts with. A missing flag reads as false, and a missing or non-string port
 * leaves commPort as it started. Writing tries every value even after one fails and returns false
 * if any failed.
 */
#include "app/win32/registry_settings_store.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorobsl {

namespace {

constexpr const char* kFindAllComms = "FindAllComms";
constexpr const char* kVerboseLog = "VerboseLog";
constexpr const char* kCommPort = "CommPort";

const std::string& KeyPath() {
  // Built once, on first use.
  static const std::string path =
      std::string("Software\\") + kSettingsOrganization + "\\" + kSettingsApplication;
  return path;
}

// The key, made when missing: null when it can be neither opened nor made.
HKEY OpenKey() {
  HKEY key = nullptr;
  // RegCreateKeyExA also opens an existing key, so even Read leaves an empty key behind when none
  // was there.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// Written as a number; a number is true when not zero, and a flag stored as
// text is read as the Qt window reads its own (StoredFlagText).
bool ReadFlag(HKEY key, const char* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  // One extra zero byte, so a REG_SZ stored without its terminator still reads as a terminated
  // string.
  std::vector<BYTE> data(size + 1, 0);
  if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
    return false;
  }
  switch (type) {
    case REG_DWORD:
    case REG_QWORD:
      // Any non-zero byte within the stored size counts as true, so the result does not depend on
      // byte order or on a 4- or 8-byte number.
      return std::any_of(data.begin(), data.begin() + size, [](BYTE b) { return b != 0; });
    case REG_SZ:
    case REG_EXPAND_SZ:
      return StoredFlagText(reinterpret_cast<const char*>(data.data()));
    // Binary and other types read as false.
    default:
      return false;
  }
}

bool WriteFlag(HKEY key, const char* name, bool on) {
  const DWORD value = on ? 1 : 0;
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) == ERROR_SUCCESS;
}

}  // namespace

StoredSettings RegistrySettingsStore::Read() {
  StoredSettings settings;
  HKEY key = OpenKey();
  if (key == nullptr) return settings;
  settings.findAllComms = ReadFlag(key, kFindAllComms);
  settings.verboseLog = ReadFlag(key, kVerboseLog);
  DWORD size = 0;
  DWORD type = 0;
  if (RegQueryValueExA(key, kCommPort, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    // One byte more than the reported size guarantees a terminating zero. Resizing at the first
    // zero drops it and anything stored after it.
    std::string port(size + 1, '\0');
    if (RegQueryValueExA(key, kCommPort, nullptr, nullptr, reinterpret_cast<BYTE*>(port.data()),
                         &size) == ERROR_SUCCESS) {
      port.resize(port.find('\0'));
      settings.commPort = port;
    }
  }
  RegCloseKey(key);
  return settings;
}

bool RegistrySettingsStore::Write(const StoredSettings& settings) {
  HKEY key = OpenKey();
  if (key == nullptr) return false;
  const std::string port = settings.commPort.value_or("");
  bool written = WriteFlag(key, kFindAllComms, settings.findAllComms);
  // The write is on the left of &&, so it runs even when an earlier write failed.
  written = WriteFlag(key, kVerboseLog, settings.verboseLog) && written;
  // The size counts the terminating zero, and an absent port is stored as an empty string.
  written = RegSetValueExA(key, kCommPort, 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                           static_cast<DWORD>(port.size() + 1)) == ERROR_SUCCESS &&
            written;
  RegCloseKey(key);
  return written;
}

}  // namespace vorobsl
