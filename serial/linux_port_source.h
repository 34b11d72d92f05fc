// Where Linux keeps its serial ports: /sys/class/tty for what exists, /dev for
// opening it.
#pragma once

#include <string>
#include <vector>

#include "serial/linux_port_holders.h"
#include "serial/port_source.h"

namespace vorobsl {

class LinuxPortSource final : public PortSource {
 public:
  // The folders are parameters so tests can hand in a tree of their own.
  explicit LinuxPortSource(std::string ttyClassDir = "/sys/class/tty",
                           std::string deviceDir = "/dev", std::string lockDir = kUucpLockDir,
                           std::string byIdDir = "/dev/serial/by-id");

  // Ports with hardware behind them, in natural order (ttyS2 before ttyS10).
  // Virtual terminals and pseudo-terminals have no device link and are left
  // out; so are the ttyS ports the kernel reserves without a UART (type 0).
  // USB adapters come with their vendor and product IDs and serial number, and
  // any port with the by-id link udev made for it.
  int List(std::vector<PortCandidate>* ports) override;
  // Opens the port as an update would (see LinuxPort), after asking the
  // driver the listing's question: a ttyS without a UART is absent.
  int Probe(const std::string& name) override;
  // ttyS0 to ttyS15, the sixteen legacy serial ports.
  std::vector<std::string> ProbeNames() override;

 private:
  std::string ttyClassDir_;
  std::string deviceDir_;
  std::string lockDir_;
  std::string byIdDir_;
};

}  // namespace vorobsl
