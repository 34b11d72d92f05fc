#include "app/recovery_policy.h"

#include <algorithm>
#include <iterator>

#include "model/instrument_model.h"

namespace vorobsl {

bool MayRunItsNewFirmware(const JournalEntry& entry) {
  bool restarted = false;
  bool programmed = false;
  bool stopped = false;
  for (const auto& [phase, at] : entry.phases) {
    // A later run found it in its bootloader again: only what followed counts.
    if (phase == kPhaseLoaderStarted) restarted = programmed = false;
    if (phase == kPhaseProgrammed) programmed = true;
    if (phase == kPhaseRestarted) restarted = true;
    stopped = phase.starts_with(kPhaseStopped);
  }
  return restarted || (programmed && !stopped);
}

bool PortMayHaveChangedHands(const JournalEntry& entry, const RecoveryQuery& query) {
  if (query.portSeenUnplugged || entry.Passed(kPhaseAnotherAnswered)) return true;
  const std::time_t began = entry.startedAt != 0 ? entry.startedAt : entry.savedAt;
  const bool usedSince =
      std::any_of(query.portRuns.begin(), query.portRuns.end(),
                  [&](const PortRun& run) { return run.id != entry.id && run.startedAt > began; });
  const std::time_t last = entry.phases.empty() ? began : entry.phases.back().second;
  return usedSince || query.now - last > kPortHeldSeconds;
}

RecoveryVerdict DecideRecovery(const RecoveryQuery& query,
                               const std::vector<RecoveryCandidate>& known) {
  const bool inBootloader = query.model == kModelUnknown;
  std::vector<RecoveryCandidate> candidates;
  for (const RecoveryCandidate& c : known) {
    if (query.settingsNamed || inBootloader ||
        (c.entry && c.entry->modelIndex == query.model && MayRunItsNewFirmware(*c.entry) &&
         c.entry->imageVersion == query.version)) {
      candidates.push_back(c);
    }
  }
  if (!query.recoverSerial.empty()) {
    std::erase_if(candidates,
                  [&](const RecoveryCandidate& c) { return c.who.serial != query.recoverSerial; });
    if (candidates.empty()) return {RecoveryOutcome::kStopNoSerial, {}};
  }
  if (candidates.empty()) {
    return {
        inBootloader && query.assumeYes ? RecoveryOutcome::kStopNoRecord : RecoveryOutcome::kNone,
        {}};
  }
  // This port's first: that is where the instrument was when its update stopped.
  const auto onThisPort = [&](const RecoveryCandidate& c) {
    return c.entry && c.port == query.port;
  };
  std::stable_partition(candidates.begin(), candidates.end(), onThisPort);
  const auto here =
      static_cast<size_t>(std::count_if(candidates.begin(), candidates.end(), onThisPort));
  if (!query.assumeYes) return {RecoveryOutcome::kOffer, candidates};

  const bool named = query.settingsNamed || !query.recoverSerial.empty();
  if (named && candidates.size() == 1) return {RecoveryOutcome::kTake, candidates};
  if (here == 1) {
    candidates.resize(1);
    return {PortMayHaveChangedHands(*candidates[0].entry, query) ? RecoveryOutcome::kStopNotCertain
                                                                 : RecoveryOutcome::kTake,
            candidates};
  }
  if (here > 1) {
    candidates.resize(here);
    return {RecoveryOutcome::kStopAmbiguous, candidates};
  }
  return {named ? RecoveryOutcome::kStopAmbiguous : RecoveryOutcome::kStopNotHere, candidates};
}

}  // namespace vorobsl
