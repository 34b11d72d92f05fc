/*
 * Holds chunks in arrival order in a deque. Read and Purge compare the front chunk's time with the
 * host clock, so what a read sees depends only on that clock and its Sleep.
 */
#include "serial/timed_inbox.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "serial/port_device.h"

namespace vorobsl {

namespace {

// Unsigned clock readings compare by their signed difference, across a wrap.
bool Arrived(uint32_t arrivalMs, uint32_t now) {
  // E.g. arrivalMs 0xFFFFFFF0 and now 0x10 differ by 32, so the chunk has arrived although now is
  // smaller.
  return static_cast<int32_t>(now - arrivalMs) >= 0;
}

}  // namespace

void TimedInbox::Push(uint32_t arrivalMs, std::string bytes) {
  if (bytes.empty()) return;
  // Keep arrival order even when a later push asks for an earlier time.
  if (!chunks_.empty() && !Arrived(chunks_.back().arrivalMs, arrivalMs)) {
    // E.g. with the last chunk due at 500, a push for 480 is queued at 500.
    arrivalMs = chunks_.back().arrivalMs;
  }
  chunks_.push_back({arrivalMs, std::move(bytes)});
}

size_t TimedInbox::Read(uint8_t* destination, size_t capacity) {
  if (capacity == 0) return 0;
  uint32_t now = clock_.Milliseconds();
  if (chunks_.empty() || !Arrived(chunks_.front().arrivalMs, now)) {
    uint32_t wait = kFirstByteWaitMs;
    // Sleeps only until the front chunk is due, capped at kFirstByteWaitMs: a chunk due 30 ms from
    // now means a 30 ms sleep.
    if (!chunks_.empty()) wait = std::min(wait, chunks_.front().arrivalMs - now);
    clock_.Sleep(wait);
    now = clock_.Milliseconds();
  }
  size_t copied = 0;
  while (copied < capacity && !chunks_.empty() && Arrived(chunks_.front().arrivalMs, now)) {
    Chunk& chunk = chunks_.front();
    const size_t take = std::min(capacity - copied, chunk.bytes.size());
    std::memcpy(destination + copied, chunk.bytes.data(), take);
    copied += take;
    // A chunk larger than the room left keeps its remainder at the front for the next read.
    chunk.bytes.erase(0, take);
    if (chunk.bytes.empty()) chunks_.pop_front();
  }
  return copied;
}

void TimedInbox::Purge() {
  const uint32_t now = clock_.Milliseconds();
  while (!chunks_.empty() && Arrived(chunks_.front().arrivalMs, now))
    chunks_.pop_front();
}

}  // namespace vorobsl
