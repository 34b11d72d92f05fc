// A journal file's text, whatever is in it — every field missing, of every
// type, huge or nested: read without a crash or an exception, and an entry
// read is one the recovery can use as it stands.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/recovery_policy.h"
#include "app/update_journal.h"
#include "fuzz/require.h"
#include "model/instrument_model.h"

using namespace vorobsl;
using vorobsl::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<JournalEntry> entry = ParseJournalEntry(text.c_str(), "fuzz");
  if (!entry) return 0;
  Require(entry->modelIndex > kModelUnknown && entry->modelIndex < kInstrumentModelRows,
          "an entry read names a model of the table");
  Require(entry->id == "fuzz", "an entry read keeps its file's name");
  RecoveryCandidate candidate{
      {entry->modelIndex, entry->model, entry->name, entry->serial, entry->savedAt},
      entry->settingsFile,
      entry,
      entry->port,
      ""};
  RecoveryQuery query;
  query.port = entry->port;
  query.assumeYes = true;
  const RecoveryVerdict verdict = DecideRecovery(query, {candidate});
  Require(verdict.outcome == RecoveryOutcome::kTake,
          "an instrument in its bootloader on the port of the one entry open is that entry's");
  return 0;
}
