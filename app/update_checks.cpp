/*
 * Decides whether an identified instrument can take the loaded image, and whether the request
 * skips it; both compare the instrument's model row and version with the image's and keep no
 * state.
 */
#include "app/update_checks.h"

#include <algorithm>

namespace vorobsl {

UpdateVerdict CheckInstrument(const InstrumentModel& found, int imageModel, uint32_t imageVersion) {
  // The model is checked first, so an instrument of another model reads kOtherModel whatever its
  // version or support.
  if (found.modelIndex != imageModel) return UpdateVerdict::kOtherModel;
  if (found.supported == 0) return UpdateVerdict::kTooOld;
  if (found.version > imageVersion) return UpdateVerdict::kNewer;
  return UpdateVerdict::kUpdatable;
}

LeftAlone LeaveAlone(const InstrumentModel& found, const std::vector<int>& onlyModels,
                     bool reloadSameVersion, int imageModel, uint32_t imageVersion) {
  if (!onlyModels.empty() &&
      std::find(onlyModels.begin(), onlyModels.end(), found.modelIndex) == onlyModels.end()) {
    return LeftAlone::kModelNotAsked;
  }
  if (!reloadSameVersion && found.modelIndex == imageModel && found.version == imageVersion) {
    return LeftAlone::kUpToDate;
  }
  return LeftAlone::kNo;
}

}  // namespace vorobsl
