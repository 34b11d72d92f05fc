#include "serial/port_device.h"

#include <utility>

#include "serial/network_port.h"

namespace vorobsl {

namespace {

PortDeviceFactory gFactory;

}  // namespace

void VSSetDeviceFactory(PortDeviceFactory factory) {
  gFactory = std::move(factory);
}

std::unique_ptr<PortDevice> VSMakeDevice(const char* name) {
  if (gFactory) return gFactory();
  if (IsNetworkPortName(name)) return std::make_unique<NetworkPort>();
  return MakeSystemPortDevice();
}

}  // namespace vorobsl
