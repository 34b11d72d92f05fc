// How long the simulated instrument takes, in host-clock milliseconds.
//
// Under the test's virtual clock realistic times cost nothing, so the
// in-process line uses them; the pseudo-terminal answers at once unless asked
// for wire speed, so demos and interactive runs stay quick.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorobsl::sim {

struct SimTiming {
  uint32_t byteMicros;          // one character on the line; 0 means no line time
  uint32_t answerMs;            // a text command's answer starts after this
  uint32_t frameMs;             // the bootloader's handling of one frame
  uint32_t eraseSegmentMs;      // one flash segment
  uint32_t writeMicrosPerByte;  // programming flash
  uint32_t selfCheckMs;         // "post": the firmware checks its code
  uint32_t dataEraseMs;         // "yes": the measurement memory is wiped
  uint32_t sensorMs;            // an SDI-12 sensor's reply through the comm device
  uint32_t restartMs;           // restart into new firmware; 0 means the model's own time
  // A USB serial adapter between it and the host: an answer that does not
  // fill the adapter's buffer reaches the host at its latency timer's next
  // tick, every this many milliseconds; 0 means a direct line.
  uint32_t adapterLatencyMs = 0;
};

// The bytes an adapter sends on as soon as they fill its buffer (an FTDI
// chip's 64-byte packet less its two status bytes).
inline constexpr size_t kAdapterPacketBytes = 62;

// 9600 baud 8N1 and the times of the real instruments.
SimTiming WireTiming();
// Answers at once; a short restart so the updater still sees one.
SimTiming QuickTiming();

// Milliseconds count characters take on the line, rounded up.
uint32_t LineMs(const SimTiming& timing, size_t count);

// When an answer of count bytes whose last byte left the instrument at endMs
// reaches the host, through the adapter the timing names.
uint32_t DeliveredMs(const SimTiming& timing, uint32_t endMs, size_t count);

}  // namespace vorobsl::sim
