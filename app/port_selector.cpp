#include "app/port_selector.h"

#include <filesystem>
#include <system_error>

#include "serial/network_port.h"

namespace vorobsl {

namespace {

// A negative result lists nothing; otherwise the count written back holds,
// even with a zero result (forced probing may have filled entries).
void Enumerate(PortSelector* selector, VoroSerial* record, PortSource& source) {
  selector->items.clear();
  selector->count = kPortTableSize;
  if (CommPortEnum(record, selector->portTable, &selector->count, selector->findAllComms, source) <
      0) {
    selector->count = 0;
  }
}

void ListEntries(PortSelector* selector) {
  for (int i = 0; i < selector->count; ++i) {
    selector->items.emplace_back(selector->portTable[i].displayName);
  }
}

bool StillThere(const std::string& name) {
  std::error_code error;
  return IsNetworkPortName(name) || (!name.empty() && std::filesystem::exists(name, error));
}

}  // namespace

void PortSelectorInitialFill(PortSelector* selector, VoroSerial* record,
                             const std::string* storedName, PortSource& source) {
  Enumerate(selector, record, source);
  ListEntries(selector);
  selector->selectedPort = 0;
  if (storedName != nullptr) {
    for (int i = 0; i < selector->count; ++i) {
      if (*storedName == selector->portTable[i].name) {
        selector->selectedPort = i;
        break;
      }
    }
  }
  const bool listed = selector->count > 0 && storedName != nullptr &&
                      *storedName == selector->portTable[selector->selectedPort].name;
  if (selector->count == 0) selector->items.emplace_back(kNoCommPortsFound);
  // A name typed at the last run that the list cannot offer is the port
  // again while it is still there (a device server's name always is).
  if (!listed && storedName != nullptr && StillThere(*storedName)) {
    selector->typed = true;
    selector->selectedItem = -1;
    selector->commPortName = *storedName;
    return;
  }
  if (selector->count == 0) {
    selector->selectedItem = -1;
    selector->commPortName.clear();
    selector->startEnabled = false;
    return;
  }
  selector->selectedItem = selector->selectedPort;
  selector->commPortName = selector->portTable[selector->selectedPort].name;
}

void PortSelectorDropDown(PortSelector* selector, VoroSerial* record, PortSource& source) {
  Enumerate(selector, record, source);
  if (selector->count > 0) {
    ListEntries(selector);
    selector->selectedItem = selector->count > selector->selectedPort ? selector->selectedPort : 0;
  } else {
    selector->items.emplace_back(kNoCommPortsFound);
    selector->selectedItem = 0;
  }
  if (selector->typed) selector->selectedItem = -1;  // the typed name stays in the box
}

void PortSelectorPick(PortSelector* selector, int index) {
  if (index < 0 || index >= kPortTableSize) return;
  selector->selectedPort = index;
  selector->selectedItem = index;
  selector->typed = false;
  // Picking "No Comm Ports Found" gives an empty name: the table was cleared.
  selector->commPortName = selector->portTable[index].name;
  if (!selector->commPortName.empty()) selector->startEnabled = true;
}

void PortSelectorType(PortSelector* selector, const std::string& text) {
  for (int i = 0; i < selector->count; ++i) {
    if (text == selector->portTable[i].displayName) return PortSelectorPick(selector, i);
  }
  selector->typed = true;
  selector->selectedItem = -1;
  selector->commPortName = text;
  selector->startEnabled = !text.empty();
}

std::string PortSelectorDisplayName(const PortSelector& selector) {
  if (selector.typed) return selector.commPortName;
  if (selector.selectedPort < 0 || selector.selectedPort >= kPortTableSize) return "";
  return selector.portTable[selector.selectedPort].displayName;
}

}  // namespace vorobsl
