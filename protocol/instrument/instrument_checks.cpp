// The single-shot checks around a firmware load: firmware, data erase,
// battery and clock.
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "host/local_time.h"
#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_time.h"
#include "protocol/logger/erase_data.h"

namespace vorobsl {

namespace {

constexpr uint32_t kPostTimeoutMs = 6000;
constexpr uint32_t kEraseTimeoutMs = 6000;
constexpr uint32_t kBatteryTimeoutMs = 1000;
constexpr uint32_t kClockTimeoutMs = 10000;
constexpr std::time_t kEpoch2000 = 946684800;  // 2000-01-01 00:00:00 UTC in Unix seconds

}  // namespace

// Sends "post -init" when postInit is non-zero, otherwise "post", and sorts the answer: 1 for
// "Code Good!", kNotSupported for "Code Corrupt!", kNotUnderstood for anything else. A
// non-positive transaction code is logged and returned as it came.
int Voro_protocol::VPCheckFirmware(uint8_t postInit) {
  if (!link) return kOutOfMemory;
  ShortAnswer answer;
  const int r = Ask(link.get(), postInit ? "post -init\r" : "post\r", '>', kPostTimeoutMs, &answer);
  if (r <= 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPCheckFirmware can't determine firmware code status (error %d)", r);
    return r;
  }
  // "Code Good!" is tested first, so an answer that holds both phrases counts as good.
  if (Contains(answer.text, "Code Good!")) {
    log.Write(VoroLog::kMilestones, kProtocolModule,
              "VPCheckFirmware: Device reports good firmware code!");
    return 1;
  }
  if (Contains(answer.text, "Code Corrupt!")) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPCheckFirmware: Device reports corrupt firmware code!");
    return kNotSupported;
  }
  log.Write(VoroLog::kErrors, kProtocolModule,
            "VPCheckFirmware can't determine firmware code status");
  return kNotUnderstood;
}

int Voro_protocol::VPEraseData() {
  if (!link) return kOutOfMemory;
  // The model table picks the method. Loggers hand the erase to the logger layer's EraseData and
  // return its code without the log lines below; kAnswerYes models get a bare "yes" command.
  switch (InstrumentModelAt(kind).dataErase) {
    case DataErase::kLogger:
      return EraseData(link.get());
    case DataErase::kAnswerYes:
      break;
    case DataErase::kUnsupported:
      return kUnsupportedKind;  // the hygrometers keep no data to erase
  }
  ShortAnswer answer;
  int r = Ask(link.get(), "yes\r", '>', kEraseTimeoutMs, &answer);
  // Only a completed transaction is sorted by its text; a non-positive code passes through and is
  // logged as an error with its number.
  if (r > 0) {
    if (Contains(answer.text, "OK")) {
      r = 1;
    } else if (Contains(answer.text, "DataFlash FAIL")) {
      r = kDataFlashFail;
    } else {
      r = kNotUnderstood;
    }
  }
  const int ms = static_cast<int>(answer.elapsedMs);
  if (r > 0) {
    log.Write(VoroLog::kMilestones, kProtocolModule, "VPEraseData erased device data (%d ms)", ms);
  } else if (r == kDataFlashFail) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPEraseData failed due to a broken DataFlash (%d ms)", ms);
  } else {
    log.Write(VoroLog::kErrors, kProtocolModule, "VPEraseData failed with error %d (%d ms)", r, ms);
  }
  return r;
}

// Reads "get -batt" and parses the first integer of the answer into *percent. A failed transaction
// sets *percent to -1, while an answer with no integer leaves *percent as it was and returns
// kNotUnderstood.
int Voro_protocol::VPCheckBattery(int32_t* percent) {
  if (percent == nullptr) return kMissingArgument;
  if (!link) return kOutOfMemory;
  ShortAnswer answer;
  const int r = Ask(link.get(), "get -batt\r", '>', kBatteryTimeoutMs, &answer);
  if (r <= 0) {
    *percent = -1;
    return r;
  }
  const int ms = static_cast<int>(answer.elapsedMs);
  int value = 0;
  if (std::sscanf(answer.text, "%d", &value) != 1) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPCheckBattery failed to parse battery power (%d ms)", ms);
    return kNotUnderstood;
  }
  *percent = value;
  log.Write(VoroLog::kMilestones, kProtocolModule, "VPCheckBattery: %d%% battery (%d ms)", value,
            ms);
  return 1;
}

int Voro_protocol::VPSetTime() {
  // Checked before the link, so a model whose clock cannot be set returns kUnsupportedKind even
  // when there is no link.
  if (model.setClock == 0) return kUnsupportedKind;
  if (!link) return kOutOfMemory;
  // kDeviceTime models hand the clock write to the logger layer's DeviceTime instead of the "set
  // -sec" command below.
  if (InstrumentModelAt(kind).clock == ClockSetting::kDeviceTime) {
    int32_t seconds = 0;  // now
    return DeviceTime(link.get(), &seconds, kWriteToLogger);
  }
  const std::time_t now = link->context.clock.CalendarTime();
  // A calendar time of (time_t)-1 is taken as a failure and logged together with errno.
  if (now == static_cast<std::time_t>(-1)) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPSetTime failed to get system time with error %d", errno);
    return kNotUnderstood;
  }
  // Counted in local seconds from 2000-01-01 00:00.
  const long value = static_cast<long>(now - kEpoch2000) + HostUtcOffset(now);
  char command[40];
  std::snprintf(command, sizeof command, "set -sec %ld\r", value);
  ShortAnswer answer;
  const int r = Ask(link.get(), command, '>', kClockTimeoutMs, &answer);
  int outcome = r;
  // A completed transaction counts as success only when its answer contains "OK"; otherwise the
  // log line reports kNotUnderstood.
  if (r > 0) outcome = Contains(answer.text, "OK") ? 1 : kNotUnderstood;
  if (outcome > 0) {
    log.Write(VoroLog::kVerbose, kProtocolModule, "VPSetTime set the time to: %ld", value);
  } else {
    log.Write(VoroLog::kVerbose, kProtocolModule, "VPSetTime got error %d (%d ms)", outcome,
              static_cast<int>(answer.elapsedMs));
  }
  return r;
}

}  // namespace vorobsl
