// Whether an instrument may be updated: the checks the update makes before it
// touches anything, and that `vorobsl info` reports without touching anything.
#pragma once

#include <cstdint>
#include <vector>

#include "model/instrument_model.h"

namespace vorobsl {

enum class UpdateVerdict {
  kUpdatable,
  kOtherModel,  // the image is for another model
  kTooOld,      // the firmware found is too old to be updated
  kNewer,       // the firmware found is newer than the image: only when the user agrees
};

// found: the instrument as identified; imageModel and imageVersion: the image's.
UpdateVerdict CheckInstrument(const InstrumentModel& found, int imageModel, uint32_t imageVersion);

// Why a run left an instrument as it found it, by the request's choice.
enum class LeftAlone {
  kNo,
  kModelNotAsked,  // a model the request does not name
  kUpToDate,       // it runs the image's version already
};

// What a run that asks for onlyModels (rows of the model table; empty: any)
// and reloads the image's own version only when reloadSameVersion does with
// the instrument found.
LeftAlone LeaveAlone(const InstrumentModel& found, const std::vector<int>& onlyModels,
                     bool reloadSameVersion, int imageModel, uint32_t imageVersion);

// Below this battery charge (percent) an update is refused.
inline constexpr int32_t kLowestBattery = 10;

}  // namespace vorobsl
