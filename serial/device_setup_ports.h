// What Windows says about its comm ports, turned into port candidates: the
// device-setup interface names each port in its friendly name ("USB Serial
// Port (COM5)"); the registry's device map only lists names.
//
// Plain text work, kept apart from the system calls so tests can script what
// the system reports.
#pragma once

#include <string>
#include <vector>

#include "serial/port_source.h"

namespace vorobsl {

// One device with the comm-port interface, as the device-setup interface reports it.
struct DeviceSetupRecord {
  std::string friendlyName;  // empty when the device has none
  std::string location;      // its location information; "USB..." for USB devices
};

// Splits "USB Serial Port (COM5)" into the port's name "COM5" (at most 6
// characters, up to the closing parenthesis) and the label before "(COM",
// without the space in front of the parenthesis. False when no "(COM" is there.
bool SplitFriendlyName(const std::string& friendlyName, std::string* name, std::string* label);

// The devices that name a comm port, in natural order (COM3 before COM12);
// the others are skipped.
std::vector<PortCandidate> PortsFromDeviceSetup(const std::vector<DeviceSetupRecord>& devices);

// The device map's port names in natural order (COM2 before COM10), each once.
std::vector<PortCandidate> PortsFromDeviceMap(std::vector<std::string> names);

}  // namespace vorobsl
