// A port's identity on Windows: its COM name, in one case, without the
// device-path prefix ("\\.\COM5" and "com5" are COM5).
#include <cctype>
#include <string>

#include "serial/port_device.h"

namespace vorobsl {

std::string SystemPortIdentity(const std::string& name) {
  std::string identity = name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
  for (char& c : identity)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return identity;
}

std::string StablePortName(const std::string& name, const std::string&) {
  return name;
}

}  // namespace vorobsl
