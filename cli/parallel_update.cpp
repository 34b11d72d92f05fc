/*
 * Updates several instruments side by side. RunParallelUpdate asks the data-erase question once
 * through a short-lived Updater, then starts one thread per entry of options.ports, each running
 * UpdateOne. It joins them all and then prints a summary table and, when asked, one JSON document.
 * Each thread writes only its own PortResult slot, while the StatusBoard and the SideBySide record
 * are shared; assumeYes and eraseWarning are set before any thread starts. The exit status is
 * worked out from every port's result after the join.
 */
#include "cli/parallel_update.h"

#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/engine_session.h"
#include "app/json_report.h"
#include "app/port_update.h"
#include "app/update_json.h"
#include "app/update_outcome.h"
#include "app/updater.h"
#include "cli/status_board.h"
#include "cli/terminal_view.h"
#include "cli/update_command.h"
#include "host/result_codes.h"
#include "host/signals.h"
#include "serial/comm_port_enum.h"

namespace vorobsl::cli {

namespace {

// One port's outcome. results holds one per port in the order of options.ports, so a thread's
// index is also its row on the board.
struct PortResult {
  std::string port;
  PortUpdateResult update;
};

// Runs on its own thread. BoardLine sends the update's output to board row row, and
// GuardedPortUpdate runs RunPortUpdate with the shared answers. The result lands in the caller's
// slot, which is read only after the join.
void UpdateOne(const Options& options, size_t row, const std::string& portText, SideBySide& shared,
               StatusBoard& board, std::ostream& out, std::ostream& err, PortResult* result) {
  BoardLine line(board, row, out, err);
  PortUpdate update{options.dataDir, options.verbose, options.firmware,
                    RequestFor(options, options.ports[row], portText)};
  result->update = GuardedPortUpdate(RunPortUpdate, update, shared, line);
}

// The summary's words, fuller than the report's: a terminal shows the codes.
std::string SummaryText(const PortUpdateResult& update) {
  // Checked first because the cases below dereference update.result.
  if (!update.result) return "not started";
  const Outcome outcome = OutcomeOf(update);
  switch (outcome) {
    case Outcome::kFailed:
      return "failed (error " + std::to_string(*update.result) + ")";
    case Outcome::kNotAllRestored:
      return "updated, settings not all restored (error " +
             std::to_string(update.state.settingsError) + ")";
    case Outcome::kUpdated:
      // kUpdated with exit status kSettingsNotRestored gets its own wording, apart from
      // kNotAllRestored.
      return update.exitStatus == kSettingsNotRestored ? "updated, not all recorded" : "updated";
    default:
      return OutcomeWord(outcome);
  }
}

void PrintSummary(const std::vector<PortResult>& results, std::ostream& out) {
  // The minimum widths are the header words' lengths: PORT 4, MODEL 5, SERIAL 6.
  size_t portWidth = 4;
  size_t modelWidth = 5;
  size_t serialWidth = 6;
  for (const PortResult& r : results) {
    portWidth = std::max(portWidth, r.port.size());
    modelWidth = std::max(modelWidth, r.update.instrument.model.size());
    serialWidth = std::max(serialWidth, r.update.instrument.serial.size());
  }
  const auto row = [&](const std::string& port, const std::string& model, const std::string& serial,
                       const std::string& seconds, const std::string& outcome) {
    std::ostringstream line;
    // Each column is padded to its widest entry plus two spaces, and seconds are right-aligned in
    // seven characters, the width of SECONDS. For example, port ttyUSB0 with portWidth 7 is
    // followed by 2 spaces.
    line << port << std::string(portWidth - port.size() + 2, ' ') << model
         << std::string(modelWidth - model.size() + 2, ' ') << serial
         << std::string(serialWidth - serial.size() + 2, ' ')
         << std::string(7 - seconds.size(), ' ') << seconds << "  " << outcome;
    out << line.str() << "\n";
  };
  out << "\n";
  row("PORT", "MODEL", "SERIAL", "SECONDS", "RESULT");
  for (const PortResult& r : results) {
    const InstrumentSeen& seen = r.update.instrument;
    // Whole seconds, rounded down: 95400 ms shows as 95.
    row(r.port, seen.model.empty() ? "-" : seen.model, seen.serial.empty() ? "-" : seen.serial,
        std::to_string(r.update.durationMs / 1000), SummaryText(r.update));
  }
}

}  // namespace

int RunParallelUpdate(const Options& options, PortSource& ports, std::ostream& out,
                      std::ostream& err, std::istream* in, bool inIsTerminal,
                      std::function<int()> columns, std::ostream* json, QuietKeys* quietKeys) {
  // The port names become the row marks, so row i belongs to options.ports[i].
  StatusBoard board(out, options.ports, std::move(columns));
  SideBySide shared;
  shared.assumeYes = options.yes;
  // A closed terminal or Ctrl-C must never leave an instrument without firmware.
  HostCatchInterrupts();
  std::vector<PortResult> results(options.ports.size());
  std::vector<std::string> portTexts;
  {
    // The port list is read once, before the threads start, and the warning
    // shown once for all.
    EngineSession names(options.dataDir, false);
    for (const std::string& port : options.ports)
      portTexts.push_back(CommPortDisplayName(port, ports));
    TerminalView::Setup asking{&out, &err, in, false, inIsTerminal, options.yes};
    asking.quietKeys = quietKeys;
    TerminalView lines(asking);
    Updater first(names, lines);
    first.SetRequest(RequestFor(options, "", ""));
    // The warning comes from a request with no port, so it is one for all ports. A cancel here
    // returns 1 before any thread starts, so no instrument is touched.
    shared.eraseWarning = first.DataEraseWarning();
    if (shared.eraseWarning && !lines.AcceptDataErase(*shared.eraseWarning)) {
      err << "Update cancelled (error " << kCancelled << ")\n";
      return 1;
    }
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < options.ports.size(); ++i) {
    results[i].port = options.ports[i];
    // options, portTexts, shared and the board are passed by reference. They outlive the threads
    // because every thread is joined below before the function returns.
    threads.emplace_back(UpdateOne, std::cref(options), i, std::cref(portTexts[i]),
                         std::ref(shared), std::ref(board), std::ref(out), std::ref(err),
                         &results[i]);
  }
  for (std::thread& thread : threads)
    thread.join();
  // Called only after all joins, so the summary prints below the board as last drawn.
  board.Finish();
  PrintSummary(results, out);

  bool allUpdated = true;
  bool allRestored = true;
  for (const PortResult& r : results) {
    // A port counts as updated only when its result is present and positive; a missing result
    // counts as 0.
    allUpdated = allUpdated && r.update.result.value_or(0) > 0;
    allRestored = allRestored && r.update.exitStatus == 0;
  }
  // Any port not updated gives 1. Otherwise the status is 0 when every exitStatus is 0, else
  // kSettingsNotRestored. For example, results 1 and 1 with exit statuses 0 and nonzero give
  // kSettingsNotRestored.
  const int status = !allUpdated ? 1 : allRestored ? 0 : kSettingsNotRestored;
  if (json != nullptr) {
    nlohmann::json documents = nlohmann::json::array();
    for (const PortResult& r : results)
      documents.push_back(r.update.document);
    // The port documents go in port order, with the same status that is returned.
    PrintJson({{"command", "update"}, {"ports", documents}, {"exitStatus", status}}, *json);
  }
  return status;
}

}  // namespace vorobsl::cli
