#include "serial/port_device.h"

#include <utility>

#include "serial/posix_port.h"

namespace vorobsl {

namespace {

PortDeviceFactory gFactory;

}  // namespace

void VSSetDeviceFactory(PortDeviceFactory factory) {
  gFactory = std::move(factory);
}

std::unique_ptr<PortDevice> VSMakeDevice() {
  if (gFactory) return gFactory();
  return std::make_unique<PosixPort>();
}

}  // namespace vorobsl
