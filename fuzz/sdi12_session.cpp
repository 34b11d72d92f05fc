/*
 * Opens the port at 9600 baud, runs each SDI-12 operation whose bit is set in steps, from 0x01 to
 * 0x08 in order, then closes; a failed open ends the session with no close.
 */
#include "fuzz/sessions.h"
#include "log/voro_log.h"
#include "protocol/logger/solum_protocol.h"
#include "protocol/sdi12/voro_sdi12.h"

namespace vorobsl::fuzz {

void RunSdi12Session(EngineContext& context, uint8_t steps) {
  Solum_Protocol link(SilentLog(), context);
  if (VSOpen(&link, kFuzzPortName, 9600) != 1) return;
  VoroSDI12 sdi(SilentLog(), &link);
  if (steps & 0x01) sdi.SDIGetSensorSettings();
  if (steps & 0x02) sdi.SDISetSensorAddress(sdi.address);
  if (steps & 0x04) sdi.SDISetSensorCalibration(nullptr);
  if (steps & 0x08) {
    char answer[kSdiAnswerMax] = {};
    size_t capacity = sizeof answer;
    uint32_t elapsedMs = 0;
    sdi.SDISendCommand("?M!", answer, &capacity, &elapsedMs);
  }
  VSClose(&link);
}

}  // namespace vorobsl::fuzz
