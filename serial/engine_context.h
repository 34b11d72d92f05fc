// What one engine's work runs on, handed down rather than looked up: the
// clock its timing and waits read, the devices its ports open, the request
// to stop it and the pauses its own sequence ordered.
//
// The session (app/engine_session.h) makes one and each of its port records
// holds it, so every layer that reaches a port record reaches its context,
// on whatever thread the work runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/clock.h"
#include "serial/port_device.h"

namespace vorobsl {

// What a context is made from: the system's clock and ports unless a test
// (or a benchmark) hands in others.
struct EngineSeams {
  HostClock* clock = nullptr;  // not owned; null: the system's
  PortDeviceFactory devices;   // empty: the system's
};

struct EngineContext {
  explicit EngineContext(const EngineSeams& seams = {});
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  HostClock& clock;
  const PortDeviceFactory devices;  // what VSOpen asks (VSMakeDevice)
  // Set from any thread; the work stops at its next look (the update's
  // steps and the bootloader's progress reports).
  std::atomic<bool> stopRequested{false};
  // EnginePause's milliseconds so far, on the work's thread (the caller
  // takes differences).
  uint64_t pausedMs = 0;
};

// A delay the update sequence itself orders (the line settling after an open,
// the boot request's answer time, a restart), as opposed to polling for an
// answer or waiting out a time-out or a failure: waits like HostWait and adds
// ms to the context's total, so the wire-time accounting can tell the
// conversation's own pauses from time lost.
void EnginePause(EngineContext& context, uint32_t ms);

}  // namespace vorobsl
