// The in-process serial line to a simulated instrument.
//
// Every VSOpen in a context made from its Seams() gets a PortDevice on it:
// what the host writes goes to the instrument at the line's clock's time, and
// the instrument's answers wait in a TimedInbox until that clock reaches their
// arrival. With a virtual clock a whole update runs in milliseconds of real
// time, deterministically. The instrument and the clock are not owned and
// outlive the opens.
//
// The line answers to one port name (any name when it is empty); another name
// is a port that does not exist. Only one device can have it open. A baud rate
// other than 9600 garbles what the host sends: the instrument hears nothing.
#pragma once

#include <memory>
#include <string>

#include "serial/engine_context.h"
#include "serial/port_device.h"
#include "serial/timed_inbox.h"
#include "sim/instrument.h"

namespace vorobsl::sim {

class SimLine {
 public:
  SimLine(Instrument* instrument, std::string portName, HostClock& clock);
  ~SimLine();
  SimLine(const SimLine&) = delete;
  SimLine& operator=(const SimLine&) = delete;

  std::unique_ptr<PortDevice> MakeDevice();
  // The line's clock, and its devices for every port a context opens.
  EngineSeams Seams();
  bool IsOpen() const { return open_; }
  int Opens() const { return opens_; }

 private:
  class Device;

  Instrument* instrument_;
  HostClock& clock_;
  std::string portName_;
  TimedInbox inbox_;
  bool open_ = false;
  int opens_ = 0;
  uint32_t baud_ = 0;
};

}  // namespace vorobsl::sim
