#include "serial/linux_port_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/result_codes.h"
#include "serial/natural_order.h"
#include "serial/posix_port.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string value;
  std::getline(in, value);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
    value.pop_back();
  return value;
}

// The kernel keeps ttyS ports for UARTs that may not be there: type 0 says
// none is. Listing and probing both ask, so they agree.
bool WithoutUart(const fs::path& tty) {
  std::error_code error;
  return fs::exists(tty / "type", error) && ReadAttribute(tty / "type") == "0";
}

// The USB device a tty hangs off carries the product and maker strings a
// person recognises; its interface and the tty itself do not.
std::string UsbFriendlyName(const fs::path& device) {
  std::error_code error;
  for (fs::path dir = device; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (!fs::exists(dir / "idVendor", error)) continue;
    const std::string product = ReadAttribute(dir / "product");
    const std::string maker = ReadAttribute(dir / "manufacturer");
    if (product.empty()) return maker.empty() ? "USB Serial Port" : maker;
    if (maker.empty() || product.rfind(maker, 0) == 0) return product;
    return maker + " " + product;
  }
  return "USB Serial Port";
}

}  // namespace

std::unique_ptr<PortSource> MakeSystemPortSource() {
  return std::make_unique<LinuxPortSource>();
}

LinuxPortSource::LinuxPortSource(std::string ttyClassDir, std::string deviceDir,
                                 std::string lockDir)
    : ttyClassDir_(std::move(ttyClassDir)),
      deviceDir_(std::move(deviceDir)),
      lockDir_(std::move(lockDir)) {}

int LinuxPortSource::List(std::vector<PortCandidate>* ports) {
  std::error_code error;
  fs::directory_iterator entries(ttyClassDir_, error);
  if (error) return -error.value();
  for (const fs::directory_entry& entry : entries) {
    const fs::path tty = entry.path();
    const std::string name = tty.filename().string();
    if (!fs::exists(tty / "device", error)) continue;
    if (WithoutUart(tty)) continue;
    if (!fs::exists(fs::path(deviceDir_) / name, error)) continue;
    const fs::path device = fs::canonical(tty / "device", error);
    PortCandidate port;
    port.name = name;
    port.isUsb = !error && device.string().find("/usb") != std::string::npos;
    port.friendlyName = port.isUsb ? UsbFriendlyName(device) : "Serial Port";
    ports->push_back(std::move(port));
  }
  std::sort(ports->begin(), ports->end(), [](const PortCandidate& a, const PortCandidate& b) {
    return NaturalLess(a.name, b.name);
  });
  return static_cast<int>(ports->size());
}

int LinuxPortSource::Probe(const std::string& name) {
  if (WithoutUart(fs::path(ttyClassDir_) / name)) return kPortNotFound;
  PosixPort port(lockDir_);
  const int r = port.Open((fs::path(deviceDir_) / name).c_str());
  if (r > 0) port.Close();
  return r;
}

std::vector<std::string> LinuxPortSource::ProbeNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i)
    names.push_back("ttyS" + std::to_string(i));
  return names;
}

}  // namespace vorobsl
