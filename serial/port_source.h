// Where the serial ports of the port list come from: the system (sysfs here,
// the device-setup interface on Windows) or a scripted source in tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vorobsl {

struct PortCandidate {
  std::string name;          // as VSOpen takes it, e.g. "ttyUSB0"
  std::string friendlyName;  // e.g. "FTDI FT232R USB UART"; empty when the system has none
  bool isUsb = false;
  // A USB adapter's own identity, which stays the same in whatever socket it
  // is plugged; empty where the system does not tell.
  std::string usbVendorId = {};   // "0403"
  std::string usbProductId = {};  // "6001"
  std::string usbSerial = {};     // "A50285BI"
  // A path that names this adapter across replugging, e.g.
  // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0".
  std::string stablePath = {};
};

class PortSource {
 public:
  virtual ~PortSource() = default;
  // The serial ports the system knows, in its order: how many, or a negative code.
  virtual int List(std::vector<PortCandidate>* ports) = 0;
  // Opens the port for exclusive use and closes it at once: 1 free, kPortInUse
  // held elsewhere, kPortNoPermission, any other negative code when absent.
  virtual int Probe(const std::string& name) = 0;
  // What forced probing tries, in order.
  virtual std::vector<std::string> ProbeNames() = 0;
};

// This machine's ports (one per platform file).
std::unique_ptr<PortSource> MakeSystemPortSource();
// How a port is named here, for help texts (one per platform file).
const char* SystemPortNameHelp();

}  // namespace vorobsl
