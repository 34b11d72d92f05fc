#include "sim/sim_timing.h"

namespace vorobsl::sim {

SimTiming WireTiming() {
  // 10 bits a character at 9600 baud; segment erase and byte programming as
  // the flash of these instruments takes them.
  return SimTiming{.byteMicros = 1042,
                   .answerMs = 8,
                   .frameMs = 2,
                   .eraseSegmentMs = 16,
                   .writeMicrosPerByte = 75,
                   .selfCheckMs = 350,
                   .dataEraseMs = 1800,
                   .sensorMs = 150,
                   .restartMs = 0};
}

SimTiming QuickTiming() {
  SimTiming timing{};  // no line time, no erase or write time
  timing.answerMs = timing.selfCheckMs = timing.dataEraseMs = timing.sensorMs = 1;
  timing.restartMs = 100;
  return timing;
}

uint32_t LineMs(const SimTiming& timing, size_t count) {
  const uint64_t micros = static_cast<uint64_t>(timing.byteMicros) * count;
  return static_cast<uint32_t>((micros + 999) / 1000);
}

uint32_t DeliveredMs(const SimTiming& timing, uint32_t endMs, size_t count) {
  const uint32_t tick = timing.adapterLatencyMs;
  if (tick == 0 || count % kAdapterPacketBytes == 0) return endMs;
  return (endMs + tick - 1) / tick * tick;
}

}  // namespace vorobsl::sim
