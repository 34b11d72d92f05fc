// What one engine's work runs on, handed down rather than looked up: the
// clock its timing and waits read, the devices its ports open, the disk its
// files are changed on, the request to stop it and the pauses its own
// sequence ordered.
//
// The session (app/engine_session.h) makes one and each of its port records
// holds it, so every layer that reaches a port record reaches its context,
// on whatever thread the work runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "host/clock.h"
#include "host/disk_steps.h"
#include "serial/port_device.h"

namespace vorobsl {

// What a context is made from: the system's clock, ports and disk unless a
// test (or a benchmark) hands in others.
struct EngineSeams {
  // What is left out is the system's: a test names only what it hands in.
  EngineSeams(HostClock* givenClock = nullptr, PortDeviceFactory givenDevices = {},
              Disk givenDisk = Disk())
      : clock(givenClock), devices(std::move(givenDevices)), disk(std::move(givenDisk)) {}

  HostClock* clock;           // not owned; null: the system's
  PortDeviceFactory devices;  // empty: the system's
  Disk disk;                  // where its files' steps are taken (a test's watches them)
};

struct EngineContext {
  explicit EngineContext(const EngineSeams& seams = {});
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  HostClock& clock;
  const PortDeviceFactory devices;  // what VSOpen asks (VSMakeDevice)
  const Disk disk;                  // what every file the work changes is written on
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
