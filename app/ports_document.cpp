#include "app/ports_document.h"

#include <algorithm>

#include "app/json_report.h"

namespace vorobsl {

namespace {

// A rack of adapters outgrows the window's list of 8: the command line lists
// every port the system has (more than this is no rack we know of).
constexpr int kPortsListed = 256;

nlohmann::json PortJson(const ListedPort& port) {
  return {{"port", port.entry.name},
          {"description", TextOrNull(port.Description())},
          {"usb", port.entry.isUsb != 0},
          {"usbVendorId", TextOrNull(port.adapter.usbVendorId)},
          {"usbProductId", TextOrNull(port.adapter.usbProductId)},
          {"adapterSerial", TextOrNull(port.adapter.usbSerial)},
          {"stablePath", TextOrNull(port.adapter.stablePath)},
          {"inUse", port.entry.inUse != 0}};
}

}  // namespace

std::string ListedPort::Description() const {
  const std::string name = entry.name;
  std::string description = entry.displayName;
  if (description.rfind(name + " ", 0) == 0) description.erase(0, name.size() + 1);
  return description;
}

std::vector<ListedPort> ListPorts(PortSource& source, bool force) {
  std::vector<CommPortEntry> table(kPortsListed);
  int count = kPortsListed;
  if (CommPortEnum(nullptr, table.data(), &count, force, source) < 0) return {};
  // The list is what the window would show; the adapters' identities come
  // from the source itself.
  std::vector<PortCandidate> candidates;
  source.List(&candidates);
  std::vector<ListedPort> ports;
  for (int i = 0; i < count; ++i) {
    const CommPortEntry& entry = table[static_cast<size_t>(i)];
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const PortCandidate& c) { return c.name == entry.name; });
    ports.push_back({entry, found != candidates.end() ? *found : PortCandidate{}});
  }
  return ports;
}

nlohmann::json PortsJson(const std::vector<ListedPort>& ports) {
  nlohmann::json listed = nlohmann::json::array();
  for (const ListedPort& port : ports)
    listed.push_back(PortJson(port));
  return {{"command", "ports"}, {"ports", listed}, {"exitStatus", 0}};
}

}  // namespace vorobsl
