// Who is on a port, and whether the loaded image can update it, as
// `vorobsl info` finds it and its JSON document (docs/vorobsl.schema.json)
// gives it. Changes nothing on the instrument.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/update_journal.h"
#include "model/instrument_model.h"
#include "serial/engine_context.h"
#include "serial/port_source.h"

namespace vorobsl {

// Whether the image can update it.
struct InfoVerdict {
  const char* word = nullptr;  // for the document: "yes", "wrongModel", "tooOld", "newer"
  std::string text;            // for a person
};

struct InfoResult {
  std::string port;             // as given
  std::string portText;         // as the port list shows it, with the system's description
  const char* found = nullptr;  // "firmware", "bootloader", or none
  InstrumentModel model{};
  // Who it is, as it answers (raw); each empty when it holds none, or when
  // it would not say (then not known).
  std::string serial;
  std::string name;
  bool serialKnown = false;
  bool nameKnown = false;
  bool batteryMeasured = false;
  std::optional<int32_t> battery;
  InfoVerdict verdict;
  std::optional<Message> error;
  int exitStatus = 0;
  // Found in its bootloader: the unfinished updates the journal holds, this
  // port's first (the instrument itself cannot say who it is).
  std::vector<JournalEntry> journal;
  std::vector<std::string> unreadable;  // journal files that could not be read
};

// Connects to port, identifies what answers, reads the battery where the
// model has one, and disconnects; found in its bootloader, what
// `vorobsl update --yes` would do with it, as the recovery decides it. The
// data folder dataDir ("": the system's), with the system's clock and ports
// unless seams hands in others.
InfoResult InspectPort(const std::string& port, const std::string& dataDir, bool verbose,
                       PortSource& ports, const EngineSeams& seams);

// An unfinished update of the journal in a line: who, which firmware, where,
// its last phase and where its settings are.
std::string UnfinishedUpdateText(const JournalEntry& entry);

nlohmann::json InfoJson(const InfoResult& result);

}  // namespace vorobsl
