/*
 * Picks a port's device: the factory when one is given, then the network schemes, then the
 * system's serial port.
 */
#include "serial/port_device.h"

#include "serial/network_port.h"

namespace vorobsl {

std::unique_ptr<PortDevice> VSMakeDevice(const PortDeviceFactory& factory, const char* name) {
  if (factory) return factory();
  if (IsNetworkPortName(name)) return std::make_unique<NetworkPort>();
  return MakeSystemPortDevice();
}

}  // namespace vorobsl
