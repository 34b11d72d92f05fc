#include "cli/ports_command.h"

#include <iomanip>
#include <sstream>

#include "app/port_selector.h"

namespace vorobsl::cli {

int RunPorts(const Options& options, PortSource& source, std::ostream& out) {
  PortSelector selector;
  selector.findAllComms = options.all;
  PortSelectorDropDown(&selector, nullptr, source);
  if (selector.count == 0) {
    out << kNoCommPortsFound << "\n";
    return 0;
  }
  for (int i = 0; i < selector.count; ++i) {
    const CommPortEntry& entry = selector.portTable[i];
    std::ostringstream line;
    line << std::left << std::setw(41) << entry.displayName << std::setw(4)
         << (entry.isUsb ? "USB" : "") << (entry.inUse ? "in use" : "");
    std::string text = line.str();
    text.erase(text.find_last_not_of(' ') + 1);
    out << text << "\n";
  }
  return 0;
}

}  // namespace vorobsl::cli
