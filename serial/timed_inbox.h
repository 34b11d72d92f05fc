// Bytes on their way to the host, each chunk arriving at a time on the host
// clock. In-process devices (the test script, the simulator) keep their answers
// here so reads follow the same rule as a real port, on whatever clock runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "host/clock.h"

namespace vorobsl {

class TimedInbox {
 public:
  // The clock (not owned) that times arrivals: the host's, which outlives the inbox.
  explicit TimedInbox(HostClock& clock) : clock_(clock) {}

  // Queues bytes that arrive at arrivalMs (on the clock's time).
  void Push(uint32_t arrivalMs, std::string bytes);
  // What has arrived, at once; when nothing has, waits on the host clock up to
  // 100 ms for the first chunk. Bytes copied, 0 after a silent 100 ms.
  size_t Read(uint8_t* destination, size_t capacity);
  // Drops what has arrived; bytes still on their way survive, as on a real line.
  void Purge();
  void Clear() { chunks_.clear(); }
  bool Empty() const { return chunks_.empty(); }

 private:
  struct Chunk {
    uint32_t arrivalMs;
    std::string bytes;
  };
  HostClock& clock_;
  std::deque<Chunk> chunks_;
};

}  // namespace vorobsl
