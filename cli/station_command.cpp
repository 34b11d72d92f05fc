/*
 * Runs the station command. RunStation builds a StationSetup from the options, prepares the image,
 * checks the report file and asks the data-erase question, and only then does Station::Run watch
 * for instruments. TerminalStation is the station's view. It gives each port name one StationLine,
 * a board row added the first time that port is seen and reused for every later plug, and it
 * tallies ended records for the summary and the exit status. The rows map and the tally share one
 * mutex because ports are updated side by side.
 */
#include "cli/station_command.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/firmware_signature.h"
#include "app/messages.h"
#include "app/station/station.h"
#include "cli/message_line.h"
#include "cli/status_board.h"
#include "cli/terminal_view.h"
#include "cli/update_command.h"
#include "host/result_codes.h"
#include "host/signals.h"

namespace vorobsl::cli {

namespace {

// A port's row: the update's statuses and questions; its failure is said in
// the one line that ends its turn.
class StationLine final : public PortLine {
 public:
  StationLine(StatusBoard& board, size_t row, std::ostream& out, std::ostream& err)
      : line_(board, row, out, err), row_(row) {}

  void Status(const std::string& text, const InstrumentSeen& seen) override {
    line_.Status(text, seen);
  }
  void Progress(int position) override { line_.Progress(position); }
  // Error text is dropped here; the record passed to Ended carries the failure into the row's
  // ending.
  void Say(const std::string& text, bool error) override {
    if (!error) line_.Say(text, false);
  }

  size_t Row() const { return row_; }

 private:
  BoardLine line_;
  const size_t row_;
};

// The station on a terminal, or on plain lines.
class TerminalStation final : public StationView {
 public:
  TerminalStation(StatusBoard& board, std::ostream& out, std::ostream& err)
      : board_(board), out_(out), err_(err) {}

  PortLine& Arrived(const WatchedPort& port) override {
    // Clears the last plug's label on this reused row before the new update sets its own.
    StationLine& line = LineOf(port.name);
    board_.SetInstrument(line.Row(), "");
    return line;
  }
  void Waiting(const std::string& port, int atOnce) override {
    LineOf(port).Status(WaitingText(atOnce), {});
  }
  // The ending is drawn first. The tally then changes under lock_, since several ports may end at
  // once.
  void Ended(const StationRecord& record) override {
    StationLine& line = LineOf(record.port.name);
    board_.End(line.Row(), OutcomeText(record), ToneOf(record.outcome));
    const std::lock_guard<std::mutex> hold(lock_);
    tally_.Add(record);
  }
  // The next plug shows on the same row.
  void Gone(const std::string&) override {}
  void ReportFailed(const std::string& port, const std::string& path, int r) override {
    board_.Say(LineOf(port).Row(), err_, ReportFailedText(path, r));
  }

  // Returns a copy taken under the lock, so callers read it without holding lock_.
  InstrumentTally Tally() {
    const std::lock_guard<std::mutex> hold(lock_);
    return tally_;
  }

 private:
  StationLine& LineOf(const std::string& port) {
    const std::lock_guard<std::mutex> hold(lock_);
    // operator[] inserts an empty pointer for a new port, so a port's first call creates its row
    // and later calls, even after Gone, reuse it.
    std::unique_ptr<StationLine>& line = lines_[port];
    if (!line) {
      // The link's own name: the folder is the same for every port.
      const std::string mark = std::filesystem::path(port).filename().string();
      // A path with no file-name part, such as one ending in a slash, keeps its full name as the
      // mark.
      line = std::make_unique<StationLine>(board_, board_.AddRow(mark.empty() ? port : mark), out_,
                                           err_);
    }
    return *line;
  }

  StatusBoard& board_;
  std::ostream& out_;
  std::ostream& err_;
  std::mutex lock_;
  std::map<std::string, std::unique_ptr<StationLine>> lines_;
  InstrumentTally tally_;
};

}  // namespace

int RunStation(const Options& options, PortWatch& watch, PortSource& ports, std::ostream& out,
               std::ostream& err, std::istream* in, bool inIsTerminal, std::function<int()> columns,
               QuietKeys* quietKeys) {
  StationSetup setup;
  setup.dataDir = options.dataDir;
  setup.verbose = options.verbose;
  setup.firmware = options.firmware;
  // Empty port strings make one request that serves every plug, narrowed by --models and --force.
  setup.request = RequestFor(options, "", "");
  setup.request.onlyModels = options.models;
  setup.request.reloadSameVersion = options.force;
  setup.reportFile = options.report;
  setup.exitAfter = options.exitAfter;
  // An atOnce of 0 keeps the setup's own default.
  if (options.atOnce > 0) setup.atOnce = options.atOnce;
  StationImage image;
  // A failure here ends with 1 before any watching starts.
  if (const std::optional<Message> error = PrepareStationImage(setup, &image)) {
    PrintMessage(err, *error);
    return 1;
  }
  if (auto warning = UnsignedWarning(setup.firmware, image.signature)) PrintMessage(err, *warning);
  // Its day is recorded, or it does not start.
  if (!setup.reportFile.empty()) {
    // Only a negative result stops the start, with the same text a failure during the run would
    // give.
    if (const int r = CheckReportFile(setup.reportFile); r < 0) {
      err << ReportFailedText(setup.reportFile, r) << "\n";
      return 1;
    }
  }
  // A closed terminal or Ctrl-C must never leave an instrument without firmware.
  HostCatchInterrupts();
  if (image.eraseWarning) {
    TerminalView::Setup asking{&out, &err, in, false, inIsTerminal, options.yes};
    asking.quietKeys = quietKeys;
    TerminalView lines(asking);
    if (!lines.AcceptDataErase(*image.eraseWarning)) {
      err << "Station not started (error " << kCancelled << ")\n";
      return 1;
    }
    // Set only once the warning has been accepted.
    setup.eraseWarning = image.eraseWarning;
  }
  // When both the option and the system folder are empty, the message says "the comm ports".
  const std::string where = options.watch.empty() ? SystemWatchFolder() : options.watch;
  out << "Watching " << (where.empty() ? "the comm ports" : where)
      << " for instruments to update to " << image.title << "; "
      << (options.exitAfter > 0 ? "ends after " + std::to_string(options.exitAfter)
                                : std::string("Ctrl-C ends"))
      << "\n"
      << std::flush;

  // The board starts with no rows; TerminalStation adds them as ports appear.
  StatusBoard board(out, {}, std::move(columns));
  TerminalStation view(board, out, err);
  Station station(setup, watch, ports, view);
  station.Run();
  board.Finish();
  const InstrumentTally tally = view.Tally();
  out << "\n" << tally.Summary() << "\n";
  // A report write failure during the run overrides the tally: the status is 1 even if every
  // instrument was updated.
  if (station.ReportFailed()) {
    err << "Station stopped: its report " << setup.reportFile << " could not be written\n";
    return 1;
  }
  // Any failed instrument gives 1. Otherwise the status is kSettingsNotRestored when any
  // instrument did not get all its settings back, else 0. For example, 3 updated and 1 not all
  // restored gives kSettingsNotRestored.
  if (tally.Count(Outcome::kFailed) > 0) return 1;
  return tally.Count(Outcome::kNotAllRestored) > 0 ? kSettingsNotRestored : 0;
}

}  // namespace vorobsl::cli
