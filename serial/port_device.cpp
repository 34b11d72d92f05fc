#include "serial/port_device.h"

#include <utility>

namespace vorobsl {

namespace {

PortDeviceFactory gFactory;

}  // namespace

void VSSetDeviceFactory(PortDeviceFactory factory) {
  gFactory = std::move(factory);
}

std::unique_ptr<PortDevice> VSMakeDevice() {
  if (gFactory) return gFactory();
  return MakeSystemPortDevice();
}

}  // namespace vorobsl
