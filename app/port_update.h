// One instrument's update among several side by side (the update of several
// ports, the station): a thread each, with engine objects of its own (log,
// bootloader host, instrument protocol), its own journal entry and a settings
// file named after its port.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/message.h"
#include "app/update_json.h"
#include "app/update_request.h"
#include "app/updater.h"
#include "serial/engine_context.h"

namespace vorobsl {

// What the updates side by side share.
struct SideBySide {
  // --yes: several questions at once cannot be asked, so this answers them all.
  bool assumeYes = false;
  // Ctrl-C, heard by whichever update looks first, goes to every one, as
  // the station's Stop does.
  std::atomic<bool> interrupted{false};
  // The data-erase warning shown once for all: every update's document lists it.
  std::optional<Message> eraseWarning;
  // The clock and port devices each update's session works with: the
  // system's unless a test hands in others.
  EngineSeams seams;
};

// Where one port's update shows itself. Called on that update's thread.
class PortLine {
 public:
  virtual ~PortLine() = default;
  virtual void Status(const std::string& text, const InstrumentSeen& seen) = 0;
  virtual void Progress(int position) = 0;
  // A message, or a question with the answer given; error: a failure's message.
  virtual void Say(const std::string& text, bool error) = 0;
};

struct PortUpdate {
  std::string dataDir;
  bool verbose = false;
  std::string firmware;  // a TI-TXT file in place of the built-in image; empty for none
  // commPortName and portText set; the settings file is named here.
  UpdateRequest request;
  // This update's own stop, set from any thread (not owned; it outlives the
  // update); none: Ctrl-C alone stops it. Either is heard where Ctrl-C is, at
  // the update's steps and progress reports, and neither stops an update
  // past its boot request: that one finishes.
  const std::atomic<bool>* stop = nullptr;
};

struct PortUpdateResult {
  // StartUpdate's, or the code of the firmware file refused; none when no
  // update started.
  std::optional<int> result;
  int exitStatus = 1;  // as `vorobsl update` of this port alone would end
  InstrumentSeen instrument;
  UpdateState state;  // as the update left it
  uint32_t durationMs = 0;
  // The update document, exactly as `vorobsl update --json` of this port prints it.
  nlohmann::json document;
};

// Runs the update on the caller's thread.
PortUpdateResult RunPortUpdate(const PortUpdate& update, SideBySide& shared, PortLine& line);

// Runs one port's update: RunPortUpdate, or a test's stand-in.
using PortUpdateRunner = std::function<PortUpdateResult(const PortUpdate&, SideBySide&, PortLine&)>;

// Runs one port's update with run so that nothing it throws goes past it: an
// exception ends this port's update alone, failed with kProgramFault, said on
// its line and in the data folder's log, while the updates beside it go on.
PortUpdateResult GuardedPortUpdate(const PortUpdateRunner& run, const PortUpdate& update,
                                   SideBySide& shared, PortLine& line);

}  // namespace vorobsl
