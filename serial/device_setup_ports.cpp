/*
 * Turns what Windows reports about its comm ports into port candidates. SplitFriendlyName takes
 * the COM name and label out of each friendly name, and UsbAdapter looks for a USB enumerator in
 * the first two instance IDs. The device-setup list and the device-map list each come back in
 * natural order. Records whose friendly name holds no "(COM" are dropped.
 */
#include "serial/device_setup_ports.h"

#include <algorithm>
#include <cctype>

#include "serial/natural_order.h"

namespace vorobsl {

namespace {

constexpr size_t kComNameMax = 6;  // "COM256" is the longest name Windows hands out

// "USB" for "usb\vid_0403&pid_6001\a50285bi": instance IDs are not case-sensitive.
std::string Enumerator(const std::string& instanceId) {
  // The enumerator is the text before the first backslash; an ID without one is taken whole, since
  // find gives npos and substr then keeps everything.
  std::string enumerator = instanceId.substr(0, instanceId.find('\\'));
  std::transform(enumerator.begin(), enumerator.end(), enumerator.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return enumerator;
}

}  // namespace

bool UsbAdapter(const std::vector<std::string>& instancePath) {
  // The scan stops at the device and its parent; a path of one ID, or none, scans only what is
  // there.
  const size_t depth = std::min(instancePath.size(), kUsbAdapterDepth);
  return std::any_of(instancePath.begin(), instancePath.begin() + static_cast<ptrdiff_t>(depth),
                     [](const std::string& id) { return Enumerator(id) == "USB"; });
}

bool SplitFriendlyName(const std::string& friendlyName, std::string* name, std::string* label) {
  const size_t open = friendlyName.find("(COM");
  if (open == std::string::npos) return false;
  const size_t close = friendlyName.find(')', open);
  // "USB Serial Port (COM5)": open 16, close 21, length 21-16-1 = 4, so the name is "COM5".
  // Without a closing parenthesis the length runs to the end of the text and is then capped at 6.
  const size_t length = (close == std::string::npos ? friendlyName.size() : close) - open - 1;
  *name = friendlyName.substr(open + 1, std::min(length, kComNameMax));
  // Only one space in front of "(" is dropped, which gives "USB Serial Port"; a friendly name that
  // begins with "(COM" gives an empty label.
  const size_t cut = open > 0 && friendlyName[open - 1] == ' ' ? open - 1 : open;
  *label = friendlyName.substr(0, cut);
  return true;
}

std::vector<PortCandidate> PortsFromDeviceSetup(const std::vector<DeviceSetupRecord>& devices) {
  std::vector<PortCandidate> ports;
  for (const DeviceSetupRecord& device : devices) {
    PortCandidate port;
    if (!SplitFriendlyName(device.friendlyName, &port.name, &port.friendlyName)) continue;
    // rfind at position 0 is a prefix test on the location.
    port.isUsb = device.location.rfind("USB", 0) == 0 || UsbAdapter(device.instancePath);
    ports.push_back(std::move(port));
  }
  SortNaturally(&ports);
  return ports;
}

std::vector<PortCandidate> PortsFromDeviceMap(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), NaturalLess);
  // Sorting first puts equal names side by side, which is all unique looks at.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<PortCandidate> ports;
  for (std::string& name : names) {
    // Empty names are dropped after the duplicates; the map gives no location, so none is marked
    // USB.
    if (!name.empty()) ports.push_back({std::move(name), "", false});
  }
  return ports;
}

}  // namespace vorobsl
