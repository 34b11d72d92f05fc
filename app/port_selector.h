// The port list the user picks from: filled at start-up and again each time it
// is opened (an adapter plugged in later shows up), with the chosen port
// remembered by name across runs and by index while the program runs.
#pragma once

#include <string>
#include <vector>

#include "serial/comm_port_enum.h"

namespace vorobsl {

inline constexpr int kPortTableSize = 8;
inline constexpr const char* kNoCommPortsFound = "No Comm Ports Found";

struct PortSelector {
  CommPortEntry portTable[kPortTableSize] = {};
  int count = 0;
  int selectedPort = 0;
  std::string commPortName;        // the port an update opens, saved at exit
  bool findAllComms = false;       // forced probing
  std::vector<std::string> items;  // what the list shows, item i from portTable[i]
  int selectedItem = -1;           // -1: nothing selected
  bool startEnabled = true;
  bool typed = false;  // commPortName was typed into the box, not picked
};

// Start-up: fills the list and chooses the stored port when it is listed
// (exact, case-sensitive name); a stored name the list cannot offer that is
// still there (a device path that exists, a device server's name) is the port
// as typed; else the first. With no port, the list offers "No Comm Ports
// Found", the port name is emptied and Start disabled.
void PortSelectorInitialFill(PortSelector* selector, VoroSerial* record,
                             const std::string* storedName, PortSource& source);
// Opening the list: rebuilt from a fresh enumeration; the selection index is
// kept when still in range (none selected while a typed name is the port).
// The chosen port and Start are left alone.
void PortSelectorDropDown(PortSelector* selector, VoroSerial* record, PortSource& source);
// The user picked item index of the rebuilt list.
void PortSelectorPick(PortSelector* selector, int index);
// The user typed a port's name into the box: a port the list cannot offer
// ("socket://host:7000", a device path) is opened as typed; the text of a
// listed entry picks that entry. Typed away to nothing, there is no port.
void PortSelectorType(PortSelector* selector, const std::string& text);
// The display text of the chosen port, used in messages.
std::string PortSelectorDisplayName(const PortSelector& selector);

}  // namespace vorobsl
