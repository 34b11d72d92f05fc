// A port's identity on POSIX systems: the device a name reaches after every link.
#include <filesystem>
#include <string>
#include <system_error>

#include "serial/port_device.h"

namespace vorobsl {

std::string SystemPortIdentity(const std::string& name) {
  // As the device opens it: a name without '/' is a device under /dev.
  const std::string path = name.find('/') != std::string::npos ? name : "/dev/" + name;
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(path, error);
  return error ? name : device.string();
}

std::string StablePortName(const std::string& name, const std::string& stableFolder) {
  const std::string device = SystemPortIdentity(name);
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::path(name).parent_path() == fs::path(stableFolder)) return name;
  for (const fs::directory_entry& link : fs::directory_iterator(stableFolder, error)) {
    std::error_code resolved;
    if (fs::canonical(link.path(), resolved).string() == device && !resolved) {
      return link.path().string();
    }
  }
  return name;
}

}  // namespace vorobsl
