/*
 * Lists serial ports from the sysfs tty class tree and probes legacy names by opening them. List
 * skips tty entries with no device link, a ttyS without a UART, or no node under the device
 * folder. Each remaining port gets USB details from the nearest ancestor folder with idVendor and
 * a stable path from the by-id links, and then the list is sorted naturally. Probe asks the same
 * UART question, then opens the port through LinuxPort with this source's lock folder and closes
 * it at once.
 */
#include "serial/linux_port_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/result_codes.h"
#include "serial/linux_port.h"
#include "serial/natural_order.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

// Only the first line counts, with trailing whitespace such as the newline removed; a missing file
// gives an empty string.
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
  // A tty with no type file is kept; only a type of exactly "0" removes it.
  return fs::exists(tty / "type", error) && ReadAttribute(tty / "type") == "0";
}

// The USB device a tty hangs off carries the IDs and the product and maker
// strings a person recognises; its interface and the tty itself do not.
void DescribeUsbDevice(const fs::path& device, PortCandidate* port) {
  port->friendlyName = "USB Serial Port";
  std::error_code error;
  // Climbs toward the root, and the first folder with idVendor supplies every field; if none has
  // one, the name stays "USB Serial Port". For example, maker "Acme" with product "Cable" gives
  // "Acme Cable", while product "Acme Cable" alone is kept as it is.
  for (fs::path dir = device; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (!fs::exists(dir / "idVendor", error)) continue;
    port->usbVendorId = ReadAttribute(dir / "idVendor");
    port->usbProductId = ReadAttribute(dir / "idProduct");
    port->usbSerial = ReadAttribute(dir / "serial");
    const std::string product = ReadAttribute(dir / "product");
    const std::string maker = ReadAttribute(dir / "manufacturer");
    if (product.empty()) {
      if (!maker.empty()) port->friendlyName = maker;
    } else if (maker.empty() || product.rfind(maker, 0) == 0) {
      port->friendlyName = product;
    } else {
      port->friendlyName = maker + " " + product;
    }
    return;
  }
}

// udev's links in by-id, keyed by the name of the device each leads to.
std::map<std::string, std::string> StableLinks(const std::string& byIdDir) {
  std::map<std::string, std::string> links;
  std::error_code error;
  // A missing or unreadable by-id folder gives no links, so no port gets a stablePath.
  fs::directory_iterator entries(byIdDir, error);
  if (error) return links;
  for (const fs::directory_entry& entry : entries) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (error) continue;
    // Keyed by the target's last component, so "../../ttyUSB0" maps to ttyUSB0; emplace keeps the
    // first link seen when several lead to one device.
    links.emplace(target.filename().string(), entry.path().string());
  }
  return links;
}

}  // namespace

std::unique_ptr<PortSource> MakeSystemPortSource() {
  return std::make_unique<LinuxPortSource>();
}

const char* SystemPortNameHelp() {
  return "ttyUSB0 means /dev/ttyUSB0; a path is used as given";
}

LinuxPortSource::LinuxPortSource(std::string ttyClassDir, std::string deviceDir,
                                 std::string lockDir, std::string byIdDir)
    : ttyClassDir_(std::move(ttyClassDir)),
      deviceDir_(std::move(deviceDir)),
      lockDir_(std::move(lockDir)),
      byIdDir_(std::move(byIdDir)) {}

int LinuxPortSource::List(std::vector<PortCandidate>* ports) {
  std::error_code error;
  fs::directory_iterator entries(ttyClassDir_, error);
  // A missing class folder fails the whole listing with the negated error number.
  if (error) return -error.value();
  const std::map<std::string, std::string> links = StableLinks(byIdDir_);
  for (const fs::directory_entry& entry : entries) {
    const fs::path tty = entry.path();
    const std::string name = tty.filename().string();
    if (!fs::exists(tty / "device", error)) continue;
    if (WithoutUart(tty)) continue;
    if (!fs::exists(fs::path(deviceDir_) / name, error)) continue;
    const fs::path device = fs::canonical(tty / "device", error);
    PortCandidate port;
    port.name = name;
    // If canonical fails, the port is not treated as USB.
    port.isUsb = !error && device.string().find("/usb") != std::string::npos;
    port.friendlyName = "Serial Port";
    if (port.isUsb) DescribeUsbDevice(device, &port);
    if (const auto link = links.find(name); link != links.end()) port.stablePath = link->second;
    ports->push_back(std::move(port));
  }
  SortNaturally(ports);
  // The count is the vector's whole size, so entries the caller had already put in are counted and
  // sorted too.
  return static_cast<int>(ports->size());
}

int LinuxPortSource::Probe(const std::string& name) {
  // A ttyS without a UART is reported absent without being opened.
  if (WithoutUart(fs::path(ttyClassDir_) / name)) return kPortNotFound;
  LinuxPort port(lockDir_);
  const int r = port.Open((fs::path(deviceDir_) / name).c_str());
  // Only a successful open is closed; every result, including failures, is passed back unchanged.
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
