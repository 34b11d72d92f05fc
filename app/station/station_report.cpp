/*
 * Turns one instrument's turn at the station into its report line and into words, and counts the
 * day's instruments. ReportLine and OutcomeText both read the run's JSON document and both call
 * NextStep, which picks the advice from the outcome, the result code and whether the update had
 * passed its point of no return. Reason picks the message that explains the outcome.
 * InstrumentTally keeps each instrument's last outcome, keyed by serial number or else by port
 * link.
 */
#include "app/station/station_report.h"

#include "app/json_report.h"
#include "app/messages.h"
#include "app/update_journal.h"
#include "host/result_codes.h"

namespace vorobsl {

namespace {

// What explains how a run ended: its last error, else the last question it
// was asked (one answered Cancel, "Newer Firmware" say, is the whole reason
// of a -40); null when the run said nothing.
nlohmann::json Reason(const nlohmann::json& messages) {
  // Errors are searched first across all messages, newest first; a question counts only when there
  // is no error at all. So [error A, question B] gives A, although B came later.
  for (const char* kind : {"error", "question"}) {
    for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
      // Only the title and text are kept, not the kind.
      if ((*m)["kind"] == kind) return {{"title", (*m)["title"]}, {"text", (*m)["text"]}};
    }
  }
  return nullptr;
}

nlohmann::json ReasonOf(const StationRecord& record) {
  // A document without messages gives an empty array, so the reason is null.
  return Reason(record.update.document.value("messages", nlohmann::json::array()));
}

// A version the document holds, as "2.04"; empty when it holds none.
std::string VersionIn(const nlohmann::json& value) {
  // Only an integer counts: a string, a float or null gives "".
  return value.is_number_integer() ? VersionText(value.get<uint32_t>()) : "";
}

std::string ImageVersion(const nlohmann::json& document) {
  // A missing image gives an empty object; an image that is present but not an object (null, say)
  // is caught by is_object.
  const nlohmann::json image = document.value("image", nlohmann::json::object());
  return image.is_object() ? VersionIn(image.value("version", nlohmann::json())) : "";
}

std::string ImageModel(const nlohmann::json& document) {
  const nlohmann::json image = document.value("image", nlohmann::json::object());
  // The model counts only when the image is an object and its model is a string.
  const nlohmann::json model = image.is_object() ? image.value("model", nlohmann::json()) : nullptr;
  return model.is_string() ? model.get<std::string>() : "";
}

// Asked whether to load older firmware and answered Cancel.
bool DeclinedOlder(const StationRecord& record) {
  const nlohmann::json& document = record.update.document;
  const nlohmann::json before = document.value("versionBefore", nlohmann::json());
  const nlohmann::json image = document.value("image", nlohmann::json::object());
  // Both versions must be integers and the one before strictly greater: a before of 5 against an
  // image of 4 is declined older, while equal versions are not.
  return record.update.result == kCancelled && before.is_number_integer() && image.is_object() &&
         image.value("version", nlohmann::json()).is_number_integer() &&
         before.get<uint32_t>() > image["version"].get<uint32_t>();
}

}  // namespace

std::string WaitingText(int atOnce) {
  // For example 1 gives "waiting its turn: 1 instrument is being updated", and 3 gives "3
  // instruments are".
  return "waiting its turn: " + std::to_string(atOnce) +
         (atOnce == 1 ? " instrument is" : " instruments are") + " being updated";
}

std::string ReportFailedText(const std::string& path, int r) {
  return "Report Error: cannot add to " + path + ": " + SystemErrorText(r);
}

std::string InstrumentText(const InstrumentSeen& seen) {
  std::string text;
  // Parts are joined by single spaces and empty ones are skipped; when all three are empty the
  // text is "".
  for (const std::string* part : {&seen.model, &seen.serial, &seen.name}) {
    if (!part->empty()) text += (text.empty() ? "" : " ") + *part;
  }
  return text;
}

std::string NextStep(const StationRecord& record) {
  const PortUpdateResult& update = record.update;
  // A not-all-restored outcome gets this advice whatever its result code.
  if (record.outcome == Outcome::kNotAllRestored)
    return "set the settings listed by hand; its settings file is kept";
  // Only a failure with a result code gets advice; a failure that never started gets none.
  if (record.outcome != Outcome::kFailed || !update.result) return "";
  const nlohmann::json& document = update.document;
  // This check comes before the code switch and the bootloader advice, so a declined downgrade
  // always gets the version advice.
  if (DeclinedOlder(record)) {
    return "its " + VersionIn(document["versionBefore"]) + " is newer than " +
           ImageVersion(document) + ": tick Answer OK or use --allow-older to load " +
           ImageVersion(document);
  }
  // These three codes get their advice before pastNoReturn is looked at.
  switch (*update.result) {
    case kAnotherInstrument:
      return "another instrument answered after the restart: plug the one being updated back "
             "in to finish it";
    case kWrongModel:
      return "this firmware is for a " + ImageModel(document);
    case kBatteryLow:
      return "replace its batteries, then plug it back in";
    default:
      break;
  }
  // From leaving its firmware on, its journal entry finishes it. Unplugged,
  // whatever is plugged back answers as any bootloader does: the station
  // cannot tell it is the same instrument, so it is named.
  if (update.state.pastNoReturn) {
    // Without a known serial number the advice names the port instead.
    const std::string& serial = update.instrument.serial;
    return "left in its bootloader: finish it by name with vorobsl update" +
           (serial.empty() ? std::string(" on its port") : " --recover-serial " + serial);
  }
  // Reached only when the update had not passed its point of no return.
  if (*update.result == kNoAnswer || *update.result == kNotListening)
    return "check its cable and that it is switched on, then plug it back in";
  return "";
}

nlohmann::json ReportLine(const StationRecord& record) {
  const nlohmann::json& document = record.update.document;
  const InstrumentSeen& seen = record.update.instrument;
  // Nothing was written for these two outcomes, so versionAfter repeats versionBefore.
  const bool unchanged =
      record.outcome == Outcome::kUpToDate || record.outcome == Outcome::kLeftAlone;
  const bool failed = record.outcome == Outcome::kFailed;
  nlohmann::json line;
  line["time"] = IsoUtcText(record.startedAt);
  line["port"] = record.port.name;
  line["device"] = TextOrNull(record.port.device);
  line["adapterSerial"] = ShownOrNull(record.adapterSerial);
  // As first found, else (found in its bootloader) as it answered after its restart.
  line["model"] = document.value("model", nlohmann::json()).is_string() ? document["model"]
                                                                        : TextOrNull(seen.model);
  line["serial"] = TextOrNull(seen.serial);
  line["name"] = TextOrNull(seen.name);
  line["versionBefore"] = document.value("versionBefore", nlohmann::json());
  line["versionAfter"] =
      unchanged ? line["versionBefore"] : document.value("versionAfter", nlohmann::json());
  line["outcome"] = OutcomeWord(record.outcome);
  // Only a failure reports its code; a not-all-restored record gets null here even when it holds
  // one.
  line["errorCode"] = failed && record.update.result ? nlohmann::json(*record.update.result)
                                                     : nlohmann::json(nullptr);
  nlohmann::json message = nullptr;
  // Failures and not-all-restored records carry a message; every other outcome gets null.
  if (failed || record.outcome == Outcome::kNotAllRestored) {
    message = ReasonOf(record);
    // A failure always says why, even one that showed no message.
    if (message.is_null()) message = {{"title", "Update Failed"}, {"text", OutcomeText(record)}};
  }
  line["message"] = message;
  line["nextStep"] = TextOrNull(NextStep(record));
  line["durationMs"] = record.update.durationMs;
  // A document without differences gives an empty array.
  line["differences"] = document.value("differences", nlohmann::json::array());
  return line;
}

std::string OutcomeText(const StationRecord& record) {
  const nlohmann::json& document = record.update.document;
  const auto version = [&](const char* key) {
    const std::string text = VersionIn(document.value(key, nlohmann::json()));
    return text.empty() ? std::string("?") : text;
  };
  const nlohmann::json reason = ReasonOf(record);
  // Only the reason's title goes into the words; it is empty when the run said nothing.
  const std::string failure = reason.is_null() ? "" : reason["title"].get<std::string>();
  const std::string next = NextStep(record);
  switch (record.outcome) {
    case Outcome::kUpdated:
      // The milliseconds are divided as integers, so 31999 ms shows as "31 s".
      return "updated to " + version("versionAfter") + " in " +
             std::to_string(record.update.durationMs / 1000) + " s";
    case Outcome::kNotAllRestored:
      // NextStep always gives advice for this outcome, so the colon is always followed by text.
      return "settings not restored (" + failure + "): " + next;
    case Outcome::kUpToDate:
      return "up to date (" + version("versionBefore") + "), nothing written";
    case Outcome::kLeftAlone:
      return "left alone: not among the models to update";
    // Every other outcome, kFailed among them, is worded as a failure below.
    default:
      break;
  }
  // A result of -21 with the reason "Firmware Upload Error" gives "failed (error -21, Firmware
  // Upload Error): " and then the next step. With no result it gives "failed (not started)", and
  // then NextStep adds nothing.
  const std::string code =
      record.update.result ? "error " + std::to_string(*record.update.result) : "not started";
  return "failed (" + code + (failure.empty() ? "" : ", " + failure) + ")" +
         (next.empty() ? "" : ": " + next);
}

void InstrumentTally::Add(const StationRecord& record) {
  // Every call counts a turn, including one that takes over an earlier entry.
  ++turns_;
  const std::string& serial = record.update.instrument.serial;
  const std::string& link = record.port.name;
  // The "serial " and "link " prefixes keep a serial number from matching a link's name.
  const std::string key = serial.empty() ? "link " + link : "serial " + serial;
  // A turn that ended before the instrument said its serial number, followed
  // on the same link by one that knows it, was the same instrument's.
  const auto before = onLink_.find(link);
  // A serial-less entry is dropped only when the previous turn on this link was itself
  // serial-less. For example, turn 1 on link A fails with no serial; turn 2 on A says serial S and
  // is updated. Then "link A" is erased, and the summary reads "1 instrument: 1 updated (2
  // turns)".
  if (!serial.empty() && before != onLink_.end() && before->second == "link " + link)
    last_.erase(before->second);
  onLink_[link] = key;
  // A later turn of the same key overwrites the earlier outcome.
  last_[key] = record.outcome;
}

int InstrumentTally::Count(Outcome outcome) const {
  int count = 0;
  // Each instrument counts once, by its last outcome.
  for (const auto& [instrument, last] : last_)
    count += last == outcome ? 1 : 0;
  return count;
}

std::string InstrumentTally::Summary() const {
  if (last_.empty()) return "no instrument";
  std::string summary =
      std::to_string(Instruments()) + (Instruments() == 1 ? " instrument: " : " instruments: ");
  bool first = true;
  // Outcomes are walked by their enum values from 0 to kSuperseded, so the summary lists them in
  // enum order; zero counts are skipped.
  for (int o = 0; o <= static_cast<int>(Outcome::kSuperseded); ++o) {
    const int count = Count(static_cast<Outcome>(o));
    if (count == 0) continue;
    summary +=
        (first ? "" : ", ") + std::to_string(count) + " " + OutcomeWord(static_cast<Outcome>(o));
    first = false;
  }
  // The turn count is added only when some instrument had more than one turn.
  if (turns_ > Instruments()) summary += " (" + std::to_string(turns_) + " turns)";
  return summary;
}

}  // namespace vorobsl
