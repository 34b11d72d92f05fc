// The instrument families side by side: the one place that says which of
// Voro_protocol's operations serve the settings of each. A new family is a
// row here and its operations; a new model of a family is a row of the model
// table.
#include "model/instrument_model.h"
#include "protocol/instrument/voro_protocol.h"

namespace vorobsl {

// Returns one of three static Family tables chosen by FamilyOf(modelIndex), or null for kNone and
// for any value the switch does not list. The tables are built on the first call and last for the
// whole program, so callers may keep the returned pointer.
const Voro_protocol::Family* Voro_protocol::FamilyFor(int modelIndex) {
  using V = Voro_protocol;
  // Only the logger family treats an empty name as a fresh device, stops VPRestoreInfo on a failed
  // restore, names its settings file by model name and has a device-name reader. Members not named
  // in a table keep their defaults, so the sensor family has no serialNumber and SerialNumberAs
  // returns an empty string for it.
  static const Family kLogger{.read = &V::ReadLoggerSettings,
                              .emptyNameIsFresh = true,
                              .restore = &V::RestoreLoggerSettings,
                              .failedRestoreStops = true,
                              .verify = &V::VerifyLoggerSettings,
                              .writeBlock = &V::WriteLoggerBlock,
                              .readBlock = &V::ReadLoggerBlock,
                              .typeIsName = true,
                              .serialNumber = &V::LoggerSerialNumber,
                              .deviceName = &V::LoggerDeviceName,
                              .names = &V::LoggerSettingNames};
  static const Family kBench{.read = &V::ReadBenchSettings,
                             .restore = &V::RestoreBenchSettings,
                             .verify = &V::VerifyBenchSettings,
                             .writeBlock = &V::WriteBenchBlock,
                             .readBlock = &V::ReadBenchBlock,
                             .serialNumber = &V::BenchSerialNumber,
                             .names = &V::BenchSettingNames};
  static const Family kSensor{.read = &V::ReadSensorSettings,
                              .restore = &V::RestoreSensorSettings,
                              .verify = &V::VerifySensorSettings,
                              .writeBlock = &V::WriteSensorBlock,
                              .readBlock = &V::ReadSensorBlock,
                              .names = &V::SensorSettingNames};
  switch (FamilyOf(modelIndex)) {
    case InstrumentFamily::kLogger:
      return &kLogger;
    case InstrumentFamily::kBench:
      return &kBench;
    case InstrumentFamily::kSensor:
      return &kSensor;
    case InstrumentFamily::kNone:
      break;
  }
  return nullptr;
}

std::string Voro_protocol::SettingNames(uint32_t mask) const {
  const Family* family = KindFamily();
  return family != nullptr ? family->names(mask) : "";
}

// Logger files are typed by the model row's name and other families by its code; a kind with no
// family gets an empty string.
std::string Voro_protocol::SettingsFileType(int modelIndex) {
  const Family* family = FamilyFor(modelIndex);
  if (family == nullptr) return "";
  const InstrumentModelRow& row = InstrumentModelAt(modelIndex);
  return family->typeIsName ? row.name : row.code;
}

// field points to a Family member that itself holds a pointer to a const member function. That
// function is called on this only when both the family and the member are non-null; otherwise the
// result is empty.
std::string Voro_protocol::FamilyText(int modelIndex,
                                      const char* (Voro_protocol::*Family::*field)() const) const {
  const Family* family = FamilyFor(modelIndex);
  return family != nullptr && family->*field != nullptr ? (this->*(family->*field))() : "";
}

std::string Voro_protocol::SerialNumberAs(int modelIndex) const {
  return FamilyText(modelIndex, &Family::serialNumber);
}

std::string Voro_protocol::DeviceNameAs(int modelIndex) const {
  return FamilyText(modelIndex, &Family::deviceName);
}

}  // namespace vorobsl
