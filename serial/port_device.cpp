#include "serial/port_device.h"

#include <utility>

#include "serial/network_port.h"

namespace vorobsl {

namespace {

PortDeviceFactory gFactory;
thread_local PortDeviceFactory tFactory;

}  // namespace

void VSSetDeviceFactory(PortDeviceFactory factory) {
  gFactory = std::move(factory);
}

void VSSetThreadDeviceFactory(PortDeviceFactory factory) {
  tFactory = std::move(factory);
}

const PortDeviceFactory& VSThreadDeviceFactory() {
  return tFactory;
}

std::unique_ptr<PortDevice> VSMakeDevice(const char* name) {
  if (tFactory) return tFactory();
  if (gFactory) return gFactory();
  if (IsNetworkPortName(name)) return std::make_unique<NetworkPort>();
  return MakeSystemPortDevice();
}

}  // namespace vorobsl
