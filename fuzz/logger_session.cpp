/*
 * Drives one logger conversation over the context's port devices: a connect, then each operation
 * whose bit is set in steps, in order from bit 0x01 to 0x20, then a disconnect; bits 0x40 and 0x80
 * run nothing.
 */
#include <cstring>

#include "fuzz/sessions.h"
#include "log/voro_log.h"
#include "protocol/logger/connection.h"
#include "protocol/logger/device_time.h"
#include "protocol/logger/erase_data.h"
#include "protocol/logger/identification.h"
#include "protocol/logger/radio_commands.h"
#include "protocol/logger/settings_transfer.h"
#include "protocol/logger/solum_protocol.h"

namespace vorobsl::fuzz {

void RunLoggerSession(EngineContext& context, uint8_t steps) {
  Solum_Protocol link(SilentLog(), context);
  ConnectParams params{};
  params.portName = kFuzzPortName;
  params.kind = kLinkSerial;
  // Anything but 1 ends the session before any step, and without a disconnect.
  if (ConnectDevice(&link, &params) != 1) return;

  LoggerSettings record{};
  if (steps & 0x01) {
    uint32_t mask = ~0u;
    DeviceSettings(&link, &record, &mask, kReadFromLogger);
  }
  if (steps & 0x02) {
    // Writes back the mask the read filled in; without bit 0x01 the record is still zeroed.
    uint32_t mask = record.validMask;
    DeviceSettings(&link, &record, &mask, kWriteToLogger);
  }
  if (steps & 0x04) {
    int32_t seconds = 0;
    DeviceTime(&link, &seconds, 1);
  }
  if (steps & 0x08) {
    int32_t channel = 0;
    int32_t subChannel = 0;
    char version[9] = {};
    uint32_t bits = kSettingRadioBits;
    MSRadioCommand(&link, &channel, &subChannel, version, kReadFromLogger, &bits);
  }
  if (steps & 0x10) {
    char identity[9] = {};
    ParseShowCommand(&link, identity);
  }
  if (steps & 0x20) EraseData(&link);
  DisconnectDevice(&link);
}

}  // namespace vorobsl::fuzz
