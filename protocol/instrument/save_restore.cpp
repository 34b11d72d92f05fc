// VPSaveInfo and VPRestoreInfo: an instrument's settings kept across a
// firmware update, in memory and in the settings file.
#include "host/result_codes.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "model/setting_bits.h"
#include "protocol/instrument/sendable_value.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/settings_transfer.h"

namespace vorobsl {

int Voro_protocol::ReadLoggerSettings(uint32_t* selection) {
  return DeviceSettings(link.get(), &settings, selection, kReadFromLogger, &refusedMask);
}

// *selection becomes info.flags, every bit that now holds a value, and not only the bits asked for
// in this call.
int Voro_protocol::ReadBenchSettings(uint32_t* selection) {
  const uint32_t asked = *selection;
  const int r = GetInstInfo(asked);
  *selection = info.flags;
  // Each setting asked for is one the model has: what did not come was refused.
  if (r == kPartlyDone) refusedMask = asked & ~info.flags & ~kInfoType;
  return r;
}

// A sensor read reports no selection bits. The values restored later come from sdi's address and
// calibration.
int Voro_protocol::ReadSensorSettings(uint32_t* selection) {
  *selection = 0;
  return sdi ? sdi->SDIGetSensorSettings() : kOutOfMemory;
}

// A logger's and a bench instrument's serial number have the same bit, so
// one selection names it for both.
static_assert(kSettingSerialNumber == kInfoSerialNumber);

// Asks only for the name and serial-number bits that the model saves, through the family's read
// operation. This overwrites the same state that a full read writes.
int Voro_protocol::VPReadIdentity() {
  if (!link) return kOutOfMemory;
  const Family* family = KindFamily();
  if (family == nullptr) return kUnsupportedKind;
  uint32_t selection =
      InstrumentModelAt(kind).settingsToSave & (kSettingName | kSettingSerialNumber);
  return (this->*family->read)(&selection);
}

std::string Voro_protocol::VPReadSerialNumber() {
  const Family* family = KindFamily();
  const uint32_t selection = InstrumentModelAt(kind).settingsToSave & kSettingSerialNumber;
  if (!link || family == nullptr || family->serialNumber == nullptr || selection == 0) return "";
  // A serial-number lookup must not disturb a pending save or restore, so the three pieces of
  // state the read overwrites are copied here and put back whatever the read returns.
  const LoggerSettings keptSettings = settings;
  const InstrumentInfo keptInfo = info;
  const uint32_t keptRefused = refusedMask;
  std::string serial;
  if (VPReadIdentity() > 0) serial = SerialNumberAs(kind);
  settings = keptSettings;
  info = keptInfo;
  refusedMask = keptRefused;
  return serial;
}

// Reads the model's settingsToSave through the family, keeps them in memory and writes them to
// path; savedMask becomes the bits actually held. Returns 1, kPartlyDone when some settings asked
// for were refused, kEmptyName for a fresh logger, or the first error.
int Voro_protocol::VPSaveInfo(const char* path) {
  if (!link) return kOutOfMemory;
  refusedMask = 0;
  uint32_t selection = InstrumentModelAt(kind).settingsToSave;
  const Family* family = KindFamily();
  const int r = family != nullptr ? (this->*family->read)(&selection) : kUnsupportedKind;
  // For loggers an empty name marks a fresh device. Nothing is saved and haveSettings is cleared,
  // so a later VPRestoreInfo reads the file at path instead of memory.
  if (r == kEmptyName && family != nullptr && family->emptyNameIsFresh) {
    haveSettings = 0;
    savedMask = 0;
    log.Write(VoroLog::kMilestones, kProtocolModule,
              "VPSaveInfo does not save data for an uninitialized device");
    return r;
  }
  // A partial read is still worth keeping, and what was not given is said.
  if (r < 0 && r != kPartlyDone) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPSaveInfo received error %d trying to collect device settings", r);
    return r;
  }
  haveSettings = 1;
  savedMask = selection;
  const int w = WriteInfoFile(path);
  if (w < 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPSaveInfo received error %d trying to save device settings to a temp file", w);
    return w;
  }
  if (refusedMask != 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPSaveInfo saved device settings to a temp file without: %s",
              SettingNames(refusedMask).c_str());
    return kPartlyDone;
  }
  log.Write(VoroLog::kMilestones, kProtocolModule,
            "VPSaveInfo successfully retreived and saved device settings to a temp file");
  return 1;
}

void Voro_protocol::LogUnsendable(const char* operation, const char* what) const {
  log.Write(VoroLog::kErrors, kProtocolModule,
            "%s will not send %s: its value holds a control character", operation, what);
}

// newSerial replaces the saved serial number and is marked valid before sending. A text value
// holding a control character is logged and dropped from the mask. When the rest succeed, the
// result goes down from 1 to kPartlyDone.
int Voro_protocol::RestoreLoggerSettings(const char* newSerial) {
  if (newSerial != nullptr) {
    CopyText(settings.serialNumber, sizeof settings.serialNumber, newSerial);
    settings.validMask |= kSettingSerialNumber;
  }
  // The texts the logger layer sends with "set" as they are.
  struct Text {
    uint32_t bit;
    const char* value;
    const char* what;
  };
  const Text texts[] = {{kSettingSerialNumber, settings.serialNumber, "serial number"},
                        {kSettingBuild, settings.buildInfo, "VoroBuild"}};
  uint32_t mask = settings.validMask;
  bool refused = false;
  for (const Text& text : texts) {
    if ((mask & text.bit) != 0 && !IsSendableValue(text.value)) {
      LogUnsendable("VPRestoreInfo", text.what);
      mask &= ~text.bit;
      refused = true;
    }
  }
  // Only the local mask loses the dropped bits; settings.validMask still has them.
  const int r = DeviceSettings(link.get(), &settings, &mask, kWriteToLogger);
  return refused && r == 1 ? kPartlyDone : r;
}

int Voro_protocol::RestoreBenchSettings(const char* newSerial) {
  if (newSerial != nullptr) {
    CopyText(info.sn, sizeof info.sn, newSerial);
    info.flags |= kInfoSerialNumber;
  }
  // Writes every bit in info.flags, so a restore after GetInstInfo sends back what was read.
  // Interval is not in SetInstInfo's write order, so it is left out.
  return SetInstInfo(info.flags);
}

// The calibration step's result: the address change only prepares it. A
// sensor has no serial number to replace.
int Voro_protocol::RestoreSensorSettings(const char*) {
  if (!sdi) return kOutOfMemory;
  // An unsendable address is logged and skipped, but the calibration step still runs and decides
  // the result.
  if (IsControlCharacter(sdi->address)) {
    LogUnsendable("VPRestoreInfo", "sensor address");
  } else {
    sdi->SDISetSensorAddress(sdi->address);
  }
  if (!IsSendableValue(sdi->calibration)) {
    LogUnsendable("VPRestoreInfo", "calibration");
    return kUnsendableValue;
  }
  return sdi->SDISetSensorCalibration(nullptr);
}

// Marks only the serial number as held, in both the logger record and the bench record, so a
// restore that follows sends that value alone.
void Voro_protocol::KeepOnlySerialNumber() {
  haveSettings = 1;
  settings.validMask = kSettingSerialNumber;
  info.flags = kInfoSerialNumber;
}

// The new serial is checked first, so an unsendable one fails with kUnsendableValue even when
// there is no link. Settings come from memory after VPSaveInfo, and otherwise from the file at
// path.
int Voro_protocol::VPRestoreInfo(const char* path, const char* newSerial) {
  if (newSerial != nullptr && !IsSendableValue(newSerial)) {
    LogUnsendable("VPRestoreInfo", "serial number");
    return kUnsendableValue;
  }
  if (!link) return kOutOfMemory;
  if (haveSettings == 0) {
    const int r = ReadInfoFile(path);
    if (r < 0) {
      log.Write(VoroLog::kErrors, kProtocolModule,
                "VPRestoreInfo received error %d trying to read device settings from %s", r,
                path != nullptr ? path : "");
      return r;
    }
    haveSettings = 1;
  }
  const Family* family = KindFamily();
  const int result = family != nullptr ? (this->*family->restore)(newSerial) : kUnsupportedKind;
  // Only families with failedRestoreStops return early here. For the others, every result reaches
  // the milestone line below and is returned unchanged.
  if (family != nullptr && family->failedRestoreStops && result < 0 && result != kPartlyDone) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPRestoreInfo received error %d trying to upload device settings", result);
    return result;
  }
  log.Write(VoroLog::kMilestones, kProtocolModule,
            "VPRestoreInfo successfully restored device setting");
  return result;
}

}  // namespace vorobsl
