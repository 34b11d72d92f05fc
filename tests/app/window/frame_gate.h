// Holds a simulated instrument's line at one of the firmware's write frames
// until the test lets it go, and counts the write frames the instrument
// hears: proof that an update goes on while the window shows something else.
//
// The instrument is heard on the update's thread; the test asks from the
// window's. With a virtual clock an update would otherwise be over before the
// window could open anything: the gate makes "mid-upload" a place, not a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>

#include "sim/instrument.h"

namespace vorobsl::testing {

class FrameGate {
 public:
  // Holds the update's thread as the instrument hears write frame number
  // `at` (from 1). heard runs on the update's thread at every frame.
  FrameGate(sim::Instrument& instrument, int at, std::function<void()> heard = {})
      : instrument_(instrument), at_(at), heard_(std::move(heard)) {
    instrument_.SetTrace([this](sim::TraceKind kind, uint32_t, std::string_view bytes) {
      if (kind == sim::TraceKind::kHeard && !bytes.empty() && bytes[0] == 'W') Frame();
    });
  }
  ~FrameGate() {
    Release();
    instrument_.SetTrace(nullptr);
  }
  FrameGate(const FrameGate&) = delete;
  FrameGate& operator=(const FrameGate&) = delete;

  // True while the update's thread waits at the gate.
  bool Holding() {
    const std::lock_guard lock(mutex_);
    return holding_;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    open_.notify_all();
  }
  int Frames() {
    const std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  void Frame() {
    {
      std::unique_lock lock(mutex_);
      ++frames_;
      if (frames_ == at_) {
        holding_ = true;
        if (heard_) heard_();
        open_.wait(lock, [this] { return released_; });
        holding_ = false;
      }
    }
    if (heard_) heard_();
  }

  sim::Instrument& instrument_;
  const int at_;
  std::function<void()> heard_;
  std::mutex mutex_;
  std::condition_variable open_;
  int frames_ = 0;
  bool holding_ = false;
  bool released_ = false;
};

}  // namespace vorobsl::testing
