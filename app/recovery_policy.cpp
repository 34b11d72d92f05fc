/*
 * Decides whose settings an instrument that cannot identify itself gets back, from the request and
 * the candidates alone, with no files, prompts or messages. MayRunItsNewFirmware with the model
 * and version filters the entries, ThisPortFirst orders them by port, and PortChangedHands settles
 * whether this port's only entry may be taken unasked.
 */
#include "app/recovery_policy.h"

#include <algorithm>
#include <iterator>

#include "app/update_history.h"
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
    // Only the last phase decides this: a stop followed by later phases no longer counts. For
    // example, loader started, programmed, stopped gives false, while loader started, programmed
    // (then cut off) gives true.
    stopped = phase.starts_with(kPhaseStopped);
  }
  return restarted || (programmed && !stopped);
}

std::string PortChangedHands(const JournalEntry& entry, const RecoveryQuery& query) {
  if (query.portSeenUnplugged) return "the port was unplugged since";
  if (entry.Passed(kPhaseAnotherAnswered)) return "another instrument answered there since";
  const std::time_t began = StartOf(entry);
  const bool usedSince =
      std::any_of(query.portRuns.begin(), query.portRuns.end(),
                  [&](const PortRun& run) { return run.id != entry.id && run.startedAt > began; });
  if (usedSince) return "another update used the port since";
  // Time counts from the entry's last record, or its start when it has none. With 30 minutes held,
  // 1801 seconds since then gives this reason.
  const std::time_t last = entry.phases.empty() ? began : entry.phases.back().second;
  if (query.now - last > kPortHeldSeconds) {
    return "it was left there more than " + std::to_string(kPortHeldSeconds / 60) + " minutes ago";
  }
  return "";
}

size_t ThisPortFirst(const std::string& port, std::vector<RecoveryCandidate>* candidates) {
  // Candidates without a journal entry never count as on this port, so the first returned count of
  // candidates all have an entry.
  const auto onThisPort = [&](const RecoveryCandidate& c) { return c.entry && c.port == port; };
  const auto others = std::stable_partition(candidates->begin(), candidates->end(), onThisPort);
  return static_cast<size_t>(others - candidates->begin());
}

RecoveryVerdict DecideRecovery(const RecoveryQuery& query,
                               const std::vector<RecoveryCandidate>& known) {
  const bool inBootloader = query.modelIndex == kModelUnknown;
  std::vector<RecoveryCandidate> candidates;
  for (const RecoveryCandidate& c : known) {
    // Every known candidate stays when a file was named or the instrument is in its bootloader. A
    // running one keeps only entries of its model and version that may have restarted it.
    if (query.settingsNamed || inBootloader ||
        (c.entry && c.entry->modelIndex == query.modelIndex && MayRunItsNewFirmware(*c.entry) &&
         c.entry->imageVersion == query.version)) {
      candidates.push_back(c);
    }
  }
  if (!query.recoverSerial.empty()) {
    std::erase_if(candidates,
                  [&](const RecoveryCandidate& c) { return c.who.serial != query.recoverSerial; });
    // This stop comes even without assumeYes.
    if (candidates.empty()) return {RecoveryOutcome::kStopNoSerial, {}};
  }
  if (candidates.empty()) {
    return {
        inBootloader && query.assumeYes ? RecoveryOutcome::kStopNoRecord : RecoveryOutcome::kNone,
        {}};
  }
  const size_t here = ThisPortFirst(query.port, &candidates);
  if (!query.assumeYes) return {RecoveryOutcome::kOffer, candidates};

  const bool named = query.settingsNamed || !query.recoverSerial.empty();
  if (named && candidates.size() == 1) return {RecoveryOutcome::kTake, candidates};
  if (here == 1) {
    candidates.resize(1);
    return {PortChangedHands(*candidates[0].entry, query).empty()
                ? RecoveryOutcome::kTake
                : RecoveryOutcome::kStopNotCertain,
            candidates};
  }
  if (here > 1) {
    candidates.resize(here);
    return {RecoveryOutcome::kStopAmbiguous, candidates};
  }
  return {named ? RecoveryOutcome::kStopAmbiguous : RecoveryOutcome::kStopNotHere, candidates};
}

}  // namespace vorobsl
