// Waiting without freezing the window: the pump hook the window installs, and
// the wait every layer uses.
//
// The window reaches the engine only through the pump that HostWait calls.
#pragma once

#include <cstdint>
#include <functional>

namespace vorobsl {

// A window's event pump: waits up to maxWaitMs for window events, dispatches
// what arrived and returns (early when something was dispatched). It serves
// the waits of the thread that installed it, whose events it dispatches: a
// thread of its own never runs another thread's window. Empty restores the
// engine's default, a plain sleep.
using HostPump = std::function<void(uint32_t maxWaitMs)>;
void HostSetPump(HostPump pump);

// Below 200 ms a plain sleep; from 200 ms on the pump runs while we wait.
// Never returns before ms milliseconds have passed.
void HostWait(uint32_t ms);

// A delay the update sequence itself orders (the line settling after an open,
// the boot request's answer time, a restart), as opposed to polling for an
// answer or waiting out a time-out or a failure: waits like HostWait and adds
// ms to this thread's total, so the wire-time accounting can tell the
// conversation's own pauses from time lost.
void HostPause(uint32_t ms);
// This thread's HostPause milliseconds so far (each update has a thread of its own
// or runs one after the other: the caller takes differences).
uint64_t HostPausedMs();

}  // namespace vorobsl
