// VPVerifyInfo: after a restore, the settings read from the instrument again
// and compared with what was written, so that a restore that did not take is
// never taken for one that did.
#include <cstdio>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "protocol/instrument/setting_difference.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/settings_transfer.h"

namespace vorobsl {

namespace {

// Formats five bytes the way AppendSetting writes them to the settings file, so the written and
// read-back values compare as text: {1,2,3,4,5} gives "1 2 3 4 5".
std::string Five(const uint8_t (&bytes)[5]) {
  char text[24];
  std::snprintf(text, sizeof text, "%u %u %u %u %u", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4]);
  return text;
}

// A logger setting that is written back, named as in the settings file.
struct LoggerField {
  // The validMask bit that marks this setting as held, and, after the read, as read back.
  uint32_t bit;
  const char* key;
  // Renders the setting as text, so the kept copy and the read-back copy are compared by the same
  // rule.
  std::string (*text)(const LoggerSettings&);
};

// Setting names are listed and differences reported in this table's order. ADC15 and ADC30 each
// join two five-byte groups with " / ", so a change in either group gives one difference.
const LoggerField kLoggerFields[] = {
    {kSettingName, "name", [](const LoggerSettings& s) { return std::string(s.deviceName); }},
    {kSettingSerialNumber, "sn",
     [](const LoggerSettings& s) { return std::string(s.serialNumber); }},
    {kSettingWake, "wake",
     [](const LoggerSettings& s) { return std::to_string(s.measureInterval); }},
    {kSettingPadc, "padc", [](const LoggerSettings& s) { return std::to_string(s.padcHz); }},
    {kSettingPorts, "ports", [](const LoggerSettings& s) { return Five(s.ports); }},
    {kSettingRadioMode, "rmode",
     [](const LoggerSettings& s) { return std::to_string(s.radioMode); }},
    {kSettingRadioChannel, "rch",
     [](const LoggerSettings& s) { return std::to_string(s.radioChannel); }},
    {kSettingRadioSubChannel, "rsch",
     [](const LoggerSettings& s) { return std::to_string(s.radioSubChannel); }},
    {kSettingDataParameter, "data",
     [](const LoggerSettings& s) { return std::to_string(s.dataParameter); }},
    {kSettingAdc15, "ADC15",
     [](const LoggerSettings& s) { return Five(s.adc15First) + " / " + Five(s.adc15Second); }},
    {kSettingAdc30, "ADC30",
     [](const LoggerSettings& s) { return Five(s.adc30First) + " / " + Five(s.adc30Second); }},
    {kSettingBuild, "VoroBuild", [](const LoggerSettings& s) { return std::string(s.buildInfo); }},
};

// A setting that was not read is always reported, with no read-back value. A setting that was read
// is reported only when its text differs.
void Compare(const char* key, const std::string& wanted, const std::string& found, bool read,
             std::vector<SettingDifference>* differences) {
  if (!read) {
    differences->push_back({key, wanted, std::nullopt});
  } else if (wanted != found) {
    differences->push_back({key, wanted, found});
  }
}

// "padc, wake": the names of the bits of mask in the order given, and any
// bit without a name as a number.
template <typename NameOf>
std::string Names(uint32_t mask, NameOf nameOf) {
  std::string names;
  // Walks the 32 bits from the lowest. The shift reaches 0 after bit 31, which ends the loop. Mask
  // 0x5, with only 0x1 named "wake", gives "wake, 0x4".
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if ((mask & bit) == 0) continue;
    const char* name = nameOf(bit);
    char number[16];
    std::snprintf(number, sizeof number, "0x%X", bit);
    names += (names.empty() ? "" : ", ") + std::string(name != nullptr ? name : number);
  }
  return names;
}

}  // namespace

// The first table row holding the bit names it.
std::string Voro_protocol::LoggerSettingNames(uint32_t mask) {
  return Names(mask, [](uint32_t bit) -> const char* {
    for (const LoggerField& field : kLoggerFields) {
      if (field.bit == bit) return field.key;
    }
    return nullptr;
  });
}

std::string Voro_protocol::BenchSettingNames(uint32_t mask) {
  return Names(mask, [](uint32_t bit) -> const char* {
    const InfoSetting* setting = FindInfoSetting(bit);
    return setting != nullptr ? setting->word : nullptr;
  });
}

// A sensor's settings come and go together.
std::string Voro_protocol::SensorSettingNames(uint32_t mask) {
  // Any nonzero mask names both settings, whatever its bits.
  return mask != 0 ? "address, calibration" : "";
}

std::string SettingDifferenceText(const SettingDifference& d) {
  if (!d.readBack) return d.setting + ": \"" + d.restored + "\" could not be read back";
  return d.setting + ": restored \"" + d.restored + "\", the instrument holds \"" + *d.readBack +
         "\"";
}

int Voro_protocol::VerifyLoggerSettings(std::vector<SettingDifference>* differences) {
  // The settings written back. Only these are checked.
  uint32_t wanted = settings.validMask;
  // Starts as a copy of the kept settings, so the read overwrites a copy and settings stays as
  // written.
  LoggerSettings now = settings;
  uint32_t read = wanted & ~(kSettingIdentity | kSettingTraits | kSettingRadioVersion);
  // read goes in as the settings to ask for and is then taken as the settings actually read.
  const int r = DeviceSettings(link.get(), &now, &read, kReadFromLogger);
  // Any failure other than kPartlyDone counts nothing as read, so every wanted setting is reported
  // as not read back.
  if (r < 0 && r != kPartlyDone) read = 0;
  for (const LoggerField& field : kLoggerFields) {
    if ((wanted & field.bit) == 0) continue;
    Compare(field.key, field.text(settings), field.text(now), (read & field.bit) != 0, differences);
  }
  // Returns 1 even when the read failed: the failure shows in differences.
  return 1;
}

int Voro_protocol::VerifyBenchSettings(std::vector<SettingDifference>* differences) {
  const InstrumentInfo wanted = info;
  // Type and interval are not read back.
  const uint32_t selection = wanted.flags & ~(kInfoType | kInfoInterval);
  // Cleared so that, after the read, info.flags names only the settings this read filled in.
  info.flags = 0;
  // The result is not checked: info.flags decides, setting by setting, what was read.
  GetInstInfo(selection);
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    const InfoSetting* setting = FindInfoSetting(bit);
    if ((selection & bit) == 0 || setting == nullptr) continue;
    char was[64];
    char is[64];
    InstrumentInfo copy = wanted;
    InfoValueText(*setting, copy, was);
    InfoValueText(*setting, info, is);
    Compare(setting->word, was, is, (info.flags & bit) != 0, differences);
  }
  // Puts the kept settings back, so memory holds what was written.
  info = wanted;
  return 1;
}

int Voro_protocol::VerifySensorSettings(std::vector<SettingDifference>* differences) {
  if (!sdi) return kOutOfMemory;
  // Kept aside because the read overwrites sdi's address and calibration.
  const char address = sdi->address;
  const std::string calibration = sdi->calibration;
  // One read covers both settings, so a failure marks both as not read back.
  const bool read = sdi->SDIGetSensorSettings() >= 0;
  Compare("address", std::string(1, address), std::string(1, sdi->address), read, differences);
  Compare("calibration", calibration, sdi->calibration, read, differences);
  // Puts the written values back; CopyText cuts the calibration to the field's size.
  sdi->address = address;
  CopyText(sdi->calibration, sizeof sdi->calibration, calibration.c_str());
  return 1;
}

int Voro_protocol::VPVerifyInfo(std::vector<SettingDifference>* differences) {
  // Cleared first, so the list holds only this run's findings, even on failure.
  differences->clear();
  if (!link) return kOutOfMemory;
  const Family* family = KindFamily();
  if (family == nullptr) return kUnsupportedKind;
  // The family's verify is called through its member pointer; a negative result is returned as is,
  // with nothing logged.
  if (const int r = (this->*family->verify)(differences); r < 0) return r;
  for (const SettingDifference& d : *differences)
    log.Write(VoroLog::kErrors, kProtocolModule, "VPVerifyInfo: %s",
              SettingDifferenceText(d).c_str());
  if (differences->empty()) {
    log.Write(VoroLog::kMilestones, kProtocolModule,
              "VPVerifyInfo read back every restored setting");
    return 1;
  }
  // kPartlyDone when any setting differs or could not be read.
  return kPartlyDone;
}

}  // namespace vorobsl
