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
  std::string location;      // its location information; "USB..." for some USB devices
  // The device's instance ID, then its parent's ("FTDIBUS\VID_0403+PID_6001+A50285BIA\0000",
  // "USB\VID_0403&PID_6001\A50285BI"); empty when the system did not tell.
  std::vector<std::string> instancePath = {};
};

// Whether the port is a USB adapter: its device, or the device its driver
// sits on (an adapter maker's own bus, such as FTDIBUS), is enumerated by
// USB. A port further up (Bluetooth through a USB radio) is not one; nor a
// built-in or a PCI card's port.
bool UsbAdapter(const std::vector<std::string>& instancePath);
// How much of the instance path that looks at: the port's device and its parent.
constexpr size_t kUsbAdapterDepth = 2;

// Splits "USB Serial Port (COM5)" into the port's name "COM5" (at most 6
// characters, up to the closing parenthesis) and the label before "(COM",
// without the space in front of the parenthesis. False when no "(COM" is there.
bool SplitFriendlyName(const std::string& friendlyName, std::string* name, std::string* label);

// The devices that name a comm port, in natural order (COM3 before COM12);
// the others are skipped. A port is USB when its location begins "USB" or
// it is a USB adapter by its instance path.
std::vector<PortCandidate> PortsFromDeviceSetup(const std::vector<DeviceSetupRecord>& devices);

// The device map's port names in natural order (COM2 before COM10), each once.
std::vector<PortCandidate> PortsFromDeviceMap(std::vector<std::string> names);

}  // namespace vorobsl
