#include <filesystem>
#include <fstream>

#include "tests/support/port_names.h"

namespace vorobsl::testing {

// As udev names an adapter by its serial number beside its ttyUSB device.
std::pair<std::string, std::string> TwoNamesOfOnePort(const std::string& folder) {
  const std::filesystem::path device = std::filesystem::path(folder) / "ttyUSB7";
  const std::filesystem::path link = std::filesystem::path(folder) / "usb-adapter-A5028-port0";
  std::ofstream{device};
  std::filesystem::create_symlink(device, link);
  return {device.string(), link.string()};
}

}  // namespace vorobsl::testing
