// Where Windows keeps its comm ports: the device-setup interface's comm-port
// devices with their friendly names, else the registry's device map.
#pragma once

#include <string>
#include <vector>

#include "serial/port_source.h"

namespace vorobsl {

class Win32PortSource final : public PortSource {
 public:
  // The present devices with the comm-port interface, in the system's order.
  // When they name no port, the names in HKLM\HARDWARE\DEVICEMAP\SERIALCOMM:
  // drivers without the interface (virtual ports, Wine) list theirs only there.
  int List(std::vector<PortCandidate>* ports) override;
  int Probe(const std::string& name) override;
  // COM1 to COM16.
  std::vector<std::string> ProbeNames() override;
};

}  // namespace vorobsl
