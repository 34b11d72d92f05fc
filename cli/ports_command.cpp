/*
 * Lists the comm ports for the ports command. ListPorts gathers them, adding the fixed system
 * names when --all is given. They are printed either as one JSON document or as a table with a
 * header row and one PortRow per port. An empty list prints kNoCommPortsFound in text mode, and
 * the exit status is 0 in every case.
 */
#include "cli/ports_command.h"

#include <vector>

#include "app/json_report.h"
#include "app/port_selector.h"
#include "app/ports_document.h"
#include "cli/text_table.h"

namespace vorobsl::cli {

namespace {

Row PortRow(const ListedPort& port) {
  const PortCandidate& adapter = port.adapter;
  // The USB ID is vendor:product, left empty when no vendor id is known.
  const std::string usbId =
      adapter.usbVendorId.empty() ? "" : adapter.usbVendorId + ":" + adapter.usbProductId;
  return {port.entry.name,
          Cell(port.Description()),
          Cell(usbId),
          Cell(adapter.usbSerial),
          port.entry.inUse ? "in use" : "free",
          Cell(adapter.stablePath)};
}

}  // namespace

int RunPorts(const Options& options, PortSource& source, std::ostream& out) {
  const std::vector<ListedPort> ports = ListPorts(source, options.all);
  if (options.json) {
    PrintJson(PortsJson(ports), out);
  } else if (ports.empty()) {
    out << kNoCommPortsFound << "\n";
  } else {
    std::vector<Row> rows = {{"PORT", "DESCRIPTION", "USB ID", "SERIAL", "STATE", "STABLE PATH"}};
    for (const ListedPort& port : ports)
      rows.push_back(PortRow(port));
    PrintTable(rows, out);
  }
  return 0;
}

}  // namespace vorobsl::cli
