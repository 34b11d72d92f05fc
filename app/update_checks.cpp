#include "app/update_checks.h"

namespace vorobsl {

UpdateVerdict CheckInstrument(const InstrumentModel& found, int imageModel, uint32_t imageVersion) {
  if (found.modelIndex != imageModel) return UpdateVerdict::kWrongModel;
  if (found.supported == 0) return UpdateVerdict::kTooOld;
  if (found.version > imageVersion) return UpdateVerdict::kNewer;
  return UpdateVerdict::kUpdatable;
}

}  // namespace vorobsl
