// The program's version record on Windows: its version resource, read back
// from the executable as any program reads another's.
#include <windows.h>

#include <vector>

#include "app/window/program_version.h"

namespace vorobsl {

ProgramVersionRecord ReadProgramVersion() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return {};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return {};
  std::vector<char> record(size + 1, '\0');
  if (!GetFileVersionInfoA(path, 0, size, record.data())) return {true, std::nullopt};
  char* value = nullptr;
  UINT valueLength = 0;
  if (!VerQueryValueA(record.data(), "\\StringFileInfo\\040904E4\\FileVersion",
                      reinterpret_cast<void**>(&value), &valueLength) ||
      value == nullptr) {
    return {true, std::nullopt};
  }
  return {true, std::string(value, valueLength > 0 ? valueLength - 1 : 0)};
}

}  // namespace vorobsl
