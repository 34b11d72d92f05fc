// The instrument families side by side: the one place that says which of
// Voro_protocol's operations serve the settings of each. A new family is a
// row here and its operations; a new model of a family is a row of the model
// table.
#include "model/instrument_model.h"
#include "protocol/instrument/voro_protocol.h"

namespace vorobsl {

const Voro_protocol::Family* Voro_protocol::FamilyFor(int model) {
  using V = Voro_protocol;
  // read, an empty name is a fresh instrument, restore, a failed restore
  // stops, verify, the file's block written and read, the file's type line
  // names the model, the serial number and the name, the settings' names.
  // clang-format off
  static const Family kLogger{&V::ReadLoggerSettings, true, &V::RestoreLoggerSettings, true,
                              &V::VerifyLoggerSettings, &V::WriteLoggerBlock, &V::ReadLoggerBlock,
                              true, &V::LoggerSerialNumber, &V::LoggerDeviceName,
                              &V::LoggerSettingNames};
  static const Family kBench{&V::ReadBenchSettings, false, &V::RestoreBenchSettings, false,
                             &V::VerifyBenchSettings, &V::WriteBenchBlock, &V::ReadBenchBlock,
                             false, &V::BenchSerialNumber, nullptr, &V::BenchSettingNames};
  static const Family kSensor{&V::ReadSensorSettings, false, &V::RestoreSensorSettings, false,
                              &V::VerifySensorSettings, &V::WriteSensorBlock, &V::ReadSensorBlock,
                              false, nullptr, nullptr, &V::SensorSettingNames};
  // clang-format on
  switch (FamilyOf(model)) {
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

std::string Voro_protocol::SettingsFileType(int model) {
  const Family* family = FamilyFor(model);
  if (family == nullptr) return "";
  const InstrumentModelRow& row = InstrumentModelAt(model);
  return family->typeIsName ? row.name : row.code;
}

std::string Voro_protocol::FamilyText(int row,
                                      const char* (Voro_protocol::*Family::*field)() const) const {
  const Family* family = FamilyFor(row);
  return family != nullptr && family->*field != nullptr ? (this->*(family->*field))() : "";
}

std::string Voro_protocol::SerialNumberAs(int row) const {
  return FamilyText(row, &Family::serialNumber);
}

std::string Voro_protocol::DeviceNameAs(int row) const {
  return FamilyText(row, &Family::deviceName);
}

}  // namespace vorobsl
