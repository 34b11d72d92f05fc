// WriteInfoFile and ReadInfoFile: the settings of the connected kind in the
// settings file, one block per instrument family.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "host/files.h"
#include "host/result_codes.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "protocol/instrument/settings_file.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/answer_text.h"

namespace vorobsl {

namespace {

constexpr size_t kFileTextMax = 64;  // the widest value a reader takes

// The bench-instrument block, after its type line.
constexpr uint32_t kBenchFileOrder[] = {
    kInfoSerialNumber, kInfoLanguage, kInfoContrast, kInfoConfig, kInfoFvals,
    kInfoUvals,        kInfoUnits,    kInfoAdc,      kInfoAdcCal,
};
// Settings a model may keep that are not among those lines.
constexpr uint32_t kBenchExtras[] = {kInfoWtcal, kInfoP1offset, kInfoAutosec};

// Whether the file was written for this type: its type line says so.
bool HoldsType(const char* file, const char* type) {
  char text[kFileTextMax];
  return LookUpText(file, "type", text, sizeof text) && std::strcmp(text, type) == 0;
}

// Five bytes written as "a b c d e"; stored only when all five are there.
bool LookUpFive(const char* file, const char* key, uint8_t (&bytes)[5]) {
  char text[kFileTextMax];
  unsigned v[5];
  if (!LookUpText(file, key, text, sizeof text) ||
      std::sscanf(text, "%u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) {
    return false;
  }
  for (int i = 0; i < 5; ++i)
    bytes[i] = static_cast<uint8_t>(v[i]);
  return true;
}

// A calibration counts as valid when the first factors are neither 0 nor 255,
// the values the logger gives for "none" and "unreadable".
bool CalibrationValid(const uint8_t (&first)[5], const uint8_t (&second)[5]) {
  return first[0] != 0 && first[0] != 255 && second[0] != 0 && second[0] != 255;
}

// One bench setting from the file into info: true when found.
bool ReadBenchValue(const char* file, const InfoSetting& setting, InstrumentInfo& info) {
  if (setting.number != nullptr) {
    uint32_t number = 0;
    if (!LookUpNumber(file, setting.word, &number)) return false;
    info.*setting.number = static_cast<int32_t>(number);
    return true;
  }
  const std::span<char> field = setting.text(info);
  char text[kFileTextMax];
  if (!LookUpText(file, setting.word, text, field.size())) return false;
  CopyText(field.data(), field.size(), text);
  return true;
}

}  // namespace

void Voro_protocol::WriteLoggerBlock(std::string* file) {
  AppendSetting(file, "type", settings.modelName);
  AppendSetting(file, "name", settings.deviceName);
  AppendSetting(file, "sn", settings.serialNumber);
  AppendSetting(file, "wake", static_cast<int32_t>(settings.measureInterval));
  AppendSetting(file, "padc", settings.padcHz);
  AppendSetting(file, "ports", settings.ports);
  if (settings.validMask & kSettingAdc15) {
    AppendSetting(file, "ADC15 slopes", settings.adc15First);
    AppendSetting(file, "ADC15 offsets", settings.adc15Second);
  }
  if (settings.validMask & kSettingAdc30) {
    AppendSetting(file, "ADC30 slopes", settings.adc30First);
    AppendSetting(file, "ADC30 offsets", settings.adc30Second);
  }
  AppendSetting(file, "rmode", static_cast<int32_t>(settings.radioMode));
  AppendSetting(file, "rch", settings.radioChannel);
  AppendSetting(file, "rsch", settings.radioSubChannel);
  AppendSetting(file, "data", settings.dataParameter);
  if (settings.validMask & kSettingBuild) AppendSetting(file, "VoroBuild", settings.buildInfo);
}

void Voro_protocol::WriteBenchBlock(std::string* file) {
  AppendSetting(file, "type", InstrumentModelAt(kind).code);
  char value[kFileTextMax];
  for (uint32_t bit : kBenchFileOrder) {
    const InfoSetting& setting = *FindInfoSetting(bit);
    InfoValueText(setting, info, value);
    AppendSetting(file, setting.word, value);
  }
  // What the model keeps beyond the ten lines every bench file has (the
  // Isotherm VX's wtcal, p1offset and auto) follows them, so that the file
  // alone restores all of it.
  for (uint32_t bit : kBenchExtras) {
    if ((InstrumentModelAt(kind).settingsToSave & bit) == 0) continue;
    const InfoSetting& setting = *FindInfoSetting(bit);
    InfoValueText(setting, info, value);
    AppendSetting(file, setting.word, value);
  }
}

void Voro_protocol::WriteSensorBlock(std::string* file) {
  AppendSetting(file, "type", SettingsFileType(kind).c_str());
  char value[kSdiIdentitySize + 1];
  std::snprintf(value, sizeof value, "%c%s", sdi->address, sdi->identity);
  AppendSetting(file, "identity", value);
  std::snprintf(value, sizeof value, "%c", sdi->address);
  AppendSetting(file, "address", value);
  AppendSetting(file, "addressInt", static_cast<int32_t>(static_cast<unsigned char>(sdi->address)));
  AppendSetting(file, "calibration", sdi->calibration);
}

int Voro_protocol::WriteInfoFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return kMissingArgument;
  const Family* family = KindFamily();
  if (FamilyOf(kind) == InstrumentFamily::kSensor && !sdi) return kOutOfMemory;
  FileReplacement replacement(disk);
  const int r = replacement.Open(path);
  if (r < 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "WriteInfoFile got error %d trying to open settings file %s", -r, path);
    return r;
  }
  std::string file = kSettingsFileHeader;
  // A kind without settings gets the bench block's lines, as it always has.
  (this->*(family != nullptr ? family->writeBlock : &Voro_protocol::WriteBenchBlock))(&file);
  return replacement.Commit(file);
}

int Voro_protocol::ReadLoggerBlock(const char* file) {
  if (!HoldsType(file, SettingsFileType(kind).c_str())) return kNotUnderstood;
  LoggerSettings& s = settings;
  uint32_t m = 0;
  char text[kFileTextMax];
  uint32_t number = 0;
  // What this model keeps decides which keys are read (the bits of its row).
  const uint32_t saves = InstrumentModelAt(kind).settingsToSave;
  const auto keeps = [saves](uint32_t bit) { return (saves & bit) != 0; };
  if (LookUpText(file, "name", text, sizeof s.deviceName)) {
    CopyText(s.deviceName, sizeof s.deviceName, text);
    m |= kSettingName;
  }
  if (LookUpText(file, "sn", text, sizeof s.serialNumber)) {
    CopyText(s.serialNumber, sizeof s.serialNumber, text);
    m |= kSettingSerialNumber;
  }
  if (keeps(kSettingWake) && LookUpNumber(file, "wake", &number)) {
    s.measureInterval = number;
    m |= kSettingWake;
  }
  if (keeps(kSettingPadc) && LookUpNumber(file, "padc", &number)) {
    s.padcHz = static_cast<int32_t>(number);
    m |= kSettingPadc;
  }
  if (keeps(kSettingPorts) && LookUpFive(file, "ports", s.ports)) {
    m |= kSettingPorts;
  } else if (keeps(kSettingPorts)) {
    // Older files (a Tz3k's) may give the ports one key each.
    for (int port = 1; port <= 5; ++port) {
      char key[32];
      std::snprintf(key, sizeof key, "Port number=\"%d\" value", port);
      if (!LookUpNumber(file, key, &number)) continue;
      s.ports[port - 1] = static_cast<uint8_t>(number);
      if (port == 5 && number != 0) m |= kSettingPorts;
    }
  }
  if (keeps(kSettingAdc15)) {
    LookUpFive(file, "ADC15 slopes", s.adc15First);
    if (LookUpFive(file, "ADC15 offsets", s.adc15Second) &&
        CalibrationValid(s.adc15First, s.adc15Second)) {
      m |= kSettingAdc15;
    }
  }
  if (keeps(kSettingAdc30)) {
    LookUpFive(file, "ADC30 slopes", s.adc30First);
    if (LookUpFive(file, "ADC30 offsets", s.adc30Second) &&
        CalibrationValid(s.adc30First, s.adc30Second)) {
      m |= kSettingAdc30;
    }
  }
  if (keeps(kSettingRadioMode) && LookUpNumber(file, "rmode", &number)) {
    s.radioMode = number;
    m |= kSettingRadioMode;
  }
  // Every logger that saves its build number gets it back.
  if (LookUpText(file, "VoroBuild", text, sizeof s.buildInfo)) {
    CopyText(s.buildInfo, sizeof s.buildInfo, text);
    m |= kSettingBuild;
  }
  if (keeps(kSettingRadioChannel) && LookUpNumber(file, "rch", &number)) {
    s.radioChannel = static_cast<int32_t>(number);
    m |= kSettingRadioChannel;
  }
  if (keeps(kSettingRadioSubChannel) && LookUpNumber(file, "rsch", &number)) {
    s.radioSubChannel = static_cast<int32_t>(number);
    s.traits = kTraitsKnown | kTraitRadio;
    m |= kSettingRadioSubChannel | kSettingTraits;
    if (keeps(kSettingDataParameter) && LookUpNumber(file, "data", &number)) {
      s.dataParameter = static_cast<int32_t>(number);
      m |= kSettingDataParameter;
    }
  }
  // A file with its type line and nothing else is damaged: restoring nothing
  // is no restore.
  if (m == 0) return kNotUnderstood;
  savedMask = m;
  s.validMask = m;
  return 1;
}

int Voro_protocol::ReadBenchBlock(const char* file) {
  if (!HoldsType(file, SettingsFileType(kind).c_str())) return kNotUnderstood;
  // Everything the model saves comes back, the extra lines included.
  const uint32_t wanted = InstrumentModelAt(kind).settingsToSave;
  uint32_t found = 0;
  for (std::span<const uint32_t> bits :
       {std::span<const uint32_t>(kBenchFileOrder), std::span<const uint32_t>(kBenchExtras)}) {
    for (uint32_t bit : bits) {
      if ((wanted & bit) != 0 && ReadBenchValue(file, *FindInfoSetting(bit), info)) found |= bit;
    }
  }
  if (found == 0) return kNotUnderstood;
  info.type = kind;
  info.flags |= kInfoType | found;
  return 1;
}

int Voro_protocol::ReadSensorBlock(const char* file) {
  if (!sdi) return kOutOfMemory;
  if (!HoldsType(file, SettingsFileType(kind).c_str())) return kNotUnderstood;
  uint32_t number = 0;
  const bool address = LookUpNumber(file, "addressInt", &number);
  char text[kSdiCalibrationMax + 1];
  const bool calibration = LookUpText(file, "calibration", text, sizeof text);
  if (!address && !calibration) return kNotUnderstood;
  if (address) sdi->address = static_cast<char>(number & 0xFF);
  if (calibration) CopyText(sdi->calibration, sizeof sdi->calibration, text);
  return 1;
}

int Voro_protocol::ReadInfoFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return kMissingArgument;
  std::unique_ptr<char[]> file;
  const int r = LoadWholeFile(path, &file);
  if (r < 0) return r;
  return ReadInfoText(file.get());
}

int Voro_protocol::ReadInfoText(const char* file) {
  const Family* family = KindFamily();
  return family != nullptr ? (this->*family->readBlock)(file) : kUnsupportedKind;
}

}  // namespace vorobsl
