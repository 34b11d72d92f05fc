// The instrument families side by side: the one place that says which of
// Voro_protocol's operations serve the settings of each. A new family is a
// row here and its operations; a new model of a family is a row of the model
// table.
#include "model/instrument_model.h"
#include "protocol/instrument/voro_protocol.h"

namespace vorobsl {

const Voro_protocol::Family* Voro_protocol::KindFamily() const {
  using V = Voro_protocol;
  // read, an empty name is a fresh instrument, restore, a failed restore
  // stops, verify, the file's block written and read.
  // clang-format off
  static const Family kLogger{&V::ReadLoggerSettings, true, &V::RestoreLoggerSettings, true,
                              &V::VerifyLoggerSettings, &V::WriteLoggerBlock, &V::ReadLoggerBlock};
  static const Family kBench{&V::ReadBenchSettings, false, &V::RestoreBenchSettings, false,
                             &V::VerifyBenchSettings, &V::WriteBenchBlock, &V::ReadBenchBlock};
  static const Family kSensor{&V::ReadSensorSettings, false, &V::RestoreSensorSettings, false,
                              &V::VerifySensorSettings, &V::WriteSensorBlock, &V::ReadSensorBlock};
  // clang-format on
  switch (FamilyOf(kind)) {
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

}  // namespace vorobsl
