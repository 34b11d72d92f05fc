#include "cli/ports_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/json_report.h"
#include "app/port_selector.h"
#include "cli/text_table.h"

namespace vorobsl::cli {

namespace {

const Row kHeader = {"PORT", "DESCRIPTION", "USB ID", "SERIAL", "STATE", "STABLE PATH"};

Row PortRow(const CommPortEntry& entry, const PortCandidate* details) {
  const std::string name = entry.name;
  std::string description = entry.displayName;
  if (description.rfind(name + " ", 0) == 0) description.erase(0, name.size() + 1);
  std::string usbId;
  std::string serial;
  std::string stable;
  if (details != nullptr) {
    if (!details->usbVendorId.empty()) usbId = details->usbVendorId + ":" + details->usbProductId;
    serial = details->usbSerial;
    stable = details->stablePath;
  }
  return {
      name,        Cell(description), Cell(usbId), Cell(serial), entry.inUse ? "in use" : "free",
      Cell(stable)};
}

nlohmann::json PortJson(const CommPortEntry& entry, const PortCandidate* details) {
  const Row row = PortRow(entry, nullptr);
  const auto text = [details](const std::string PortCandidate::*field) {
    return TextOrNull(details != nullptr ? details->*field : "");
  };
  return {{"port", row[0]},
          {"description", TextOrNull(row[1] == "-" ? "" : row[1])},
          {"usb", entry.isUsb != 0},
          {"usbVendorId", text(&PortCandidate::usbVendorId)},
          {"usbProductId", text(&PortCandidate::usbProductId)},
          {"adapterSerial", text(&PortCandidate::usbSerial)},
          {"stablePath", text(&PortCandidate::stablePath)},
          {"inUse", entry.inUse != 0}};
}

// A rack of adapters outgrows the window's list of 8: the command line lists
// every port the system has (more than this is no rack we know of).
constexpr int kPortsListed = 256;

}  // namespace

int RunPorts(const Options& options, PortSource& source, std::ostream& out) {
  std::vector<CommPortEntry> table(kPortsListed);
  int count = kPortsListed;
  if (CommPortEnum(nullptr, table.data(), &count, options.all, source) < 0) count = 0;
  if (count == 0 && !options.json) {
    out << kNoCommPortsFound << "\n";
    return 0;
  }
  // The list is what the window would show; the adapters' identities come
  // from the source itself.
  std::vector<PortCandidate> candidates;
  source.List(&candidates);
  std::vector<Row> rows = {kHeader};
  nlohmann::json listed = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const CommPortEntry& entry = table[static_cast<size_t>(i)];
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const PortCandidate& c) { return c.name == entry.name; });
    const PortCandidate* details = found != candidates.end() ? &*found : nullptr;
    rows.push_back(PortRow(entry, details));
    listed.push_back(PortJson(entry, details));
  }
  if (options.json) {
    PrintJson({{"command", "ports"}, {"ports", listed}, {"exitStatus", 0}}, out);
  } else {
    PrintTable(rows, out);
  }
  return 0;
}

}  // namespace vorobsl::cli
