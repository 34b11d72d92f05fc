// The three instrument families every VP operation dispatches on, by kind
// (the instrument model table's row).
#pragma once

#include "protocol/logger/instrument_model.h"

namespace vorobsl {

enum class InstrumentFamily {
  kNone,    // kinds with no settings support: unknown, Tz3, Webmarshal, LuxMeter, comm device
  kLogger,  // Tz3k, Tz30, Relaymaster: LoggerSettings through DeviceSettings
  kBench,   // Hygrometer L, TC3 Max, Stoma Gauge 40, Isotherm VX, Hygrometer Mk 3B
  kSensor,  // Solum-TE behind the SDI-12 comm device
};

constexpr InstrumentFamily FamilyOf(int kind) {
  switch (kind) {
    case kModelTz3k:
    case kModelTz30:
    case kModelRelaymaster:
      return InstrumentFamily::kLogger;
    case kModelHygrometerL:
    case kModelTc3Max:
    case kModelStomaGauge:
    case kModelIsothermVx:
    case kModelHygrometerMk3B:
      return InstrumentFamily::kBench;
    case kModelSolumTe:
      return InstrumentFamily::kSensor;
    default:
      return InstrumentFamily::kNone;
  }
}

}  // namespace vorobsl
