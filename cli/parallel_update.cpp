#include "cli/parallel_update.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "app/engine_session.h"
#include "app/update_journal.h"
#include "app/updater.h"
#include "cli/json_report.h"
#include "cli/status_board.h"
#include "cli/terminal_view.h"
#include "cli/update_command.h"
#include "cli/update_json.h"
#include "cli/update_record.h"
#include "host/clock.h"
#include "host/result_codes.h"
#include "host/signals.h"

namespace vorobsl::cli {

namespace {

// What the ports' threads share: the board, Ctrl-C, and the warning shown
// once for all (every port's JSON document lists it, as an update of one
// port does).
struct Shared {
  StatusBoard& board;
  std::ostream& out;
  std::ostream& err;
  std::atomic<bool> interrupted{false};
  std::optional<Message> eraseWarning;
};

// One port's view: its row of the board, and its messages above it.
class PortView final : public UpdateView {
 public:
  PortView(Shared& shared, size_t row, bool assumeYes)
      : shared_(shared), row_(row), assumeYes_(assumeYes) {}

  void Watch(Updater* updater) { updater_ = updater; }

  void ShowStatus(const std::string& text) override {
    Pump();
    shared_.board.SetStatus(row_, text);
  }
  void HideStatus() override {}
  void SetProgress(int position) override {
    Pump();
    shared_.board.SetProgress(row_, position);
  }
  // Ctrl-C goes to every port's update, each on its own thread.
  void Pump() override {
    if (HostTakeInterrupt()) shared_.interrupted = true;
    if (shared_.interrupted && !interruptSeen_ && updater_ != nullptr) {
      interruptSeen_ = true;
      updater_->Interrupt();
    }
  }
  void Notice(const Message& message) override {
    shared_.board.Say(row_, message.kind == NoticeKind::kError ? shared_.err : shared_.out,
                      message.title + ": " + message.text);
  }
  // Several questions at once cannot be asked: --yes answers them all.
  bool Confirm(const Message& question) override {
    shared_.board.Say(
        row_, shared_.out,
        question.title + ": " + question.text +
            (assumeYes_ ? "\nOK (--yes)" : "\nCancel (several ports: --yes answers OK)"));
    return assumeYes_;
  }

 private:
  Shared& shared_;
  const size_t row_;
  const bool assumeYes_;
  Updater* updater_ = nullptr;
  bool interruptSeen_ = false;
};

struct PortResult {
  std::string port;
  std::string model;
  std::string serial;
  int result = 0;  // StartUpdate's, or 0 when no update started
  bool settingsIncomplete = false;
  uint32_t seconds = 0;
  int exitStatus = 1;
  nlohmann::json document;  // with --json: the port's update document
};

void UpdateOne(const Options& options, size_t row, const std::string& portText, Shared& shared,
               PortResult* result) {
  const std::string& port = options.ports[row];
  EngineSession session(options.dataDir, options.verbose);
  session.log.SetTag("[" + port + "]");
  PortView view(shared, row, options.yes);
  UpdateRecord record(view);
  if (shared.eraseWarning) record.messages.push_back(*shared.eraseWarning);
  if (!session.Ready()) {
    record.Notice(session.ConstructionReport());
    if (options.json) result->document = NoUpdateJson(port, record);
    return;
  }
  Updater updater(session, record);
  record.Watch(&updater.State());
  view.Watch(&updater);
  const uint32_t start = HostMilliseconds();
  std::optional<Message> fileError;
  if (!options.firmware.empty()) fileError = updater.LoadFirmwareFile(options.firmware);
  // Named after the model of the image loaded, as the single update's file is.
  UpdateRequest request = RequestFor(options, port, portText);
  request.savedSettingsFile = session.dataFolder + "/" + updater.State().targetModelName + "." +
                              FileNamePart(port) + ".settings.txt";
  updater.SetRequest(request);
  // No update starts with a firmware file that cannot be loaded: no result then.
  std::optional<int> r;
  if (fileError) {
    record.Notice(*fileError);
  } else {
    r = updater.StartUpdate();
    record.End(*r);
  }
  const uint32_t durationMs = HostMilliseconds() - start;
  result->result = r.value_or(0);
  result->seconds = durationMs / 1000;
  const InstrumentModel& model = updater.State().model;
  result->model = model.modelName;
  result->serial = session.protocol.settings.serialNumber[0] != '\0'
                       ? session.protocol.settings.serialNumber
                       : session.protocol.info.sn;
  result->settingsIncomplete = updater.State().settingsIncomplete;
  result->exitStatus = UpdateExitStatus(r, updater.State());
  if (options.json) {
    result->document = UpdateJson(session, updater, record, r, result->exitStatus, durationMs);
  }
}

std::string Outcome(const PortResult& result) {
  if (result.result == 0) return "not started";
  if (result.result < 0) return "failed (error " + std::to_string(result.result) + ")";
  if (result.settingsIncomplete) return "updated, settings not all restored";
  return result.exitStatus == kSettingsNotRestored ? "updated, not all recorded" : "updated";
}

void PrintSummary(const std::vector<PortResult>& results, std::ostream& out) {
  size_t portWidth = 4;
  size_t modelWidth = 5;
  size_t serialWidth = 6;
  for (const PortResult& r : results) {
    portWidth = std::max(portWidth, r.port.size());
    modelWidth = std::max(modelWidth, r.model.size());
    serialWidth = std::max(serialWidth, r.serial.size());
  }
  const auto row = [&](const std::string& port, const std::string& model, const std::string& serial,
                       const std::string& seconds, const std::string& outcome) {
    std::ostringstream line;
    line << port << std::string(portWidth - port.size() + 2, ' ') << model
         << std::string(modelWidth - model.size() + 2, ' ') << serial
         << std::string(serialWidth - serial.size() + 2, ' ')
         << std::string(7 - seconds.size(), ' ') << seconds << "  " << outcome;
    out << line.str() << "\n";
  };
  out << "\n";
  row("PORT", "MODEL", "SERIAL", "SECONDS", "RESULT");
  for (const PortResult& r : results) {
    row(r.port, r.model.empty() ? "-" : r.model, r.serial.empty() ? "-" : r.serial,
        std::to_string(r.seconds), Outcome(r));
  }
}

}  // namespace

int RunParallelUpdate(const Options& options, PortSource& ports, std::ostream& out,
                      std::ostream& err, std::istream* in, bool inIsTerminal,
                      std::function<int()> columns, std::ostream* json) {
  StatusBoard board(out, options.ports, std::move(columns));
  Shared shared{board, out, err, {}, std::nullopt};
  // A closed terminal or Ctrl-C must never leave an instrument without firmware.
  HostCatchInterrupts();
  std::vector<PortResult> results(options.ports.size());
  std::vector<std::string> portTexts;
  {
    // The port list is read once, before the threads start, and the warning
    // shown once for all.
    EngineSession names(options.dataDir, false);
    for (const std::string& port : options.ports)
      portTexts.push_back(names.PortText(port, ports));
    TerminalView lines({&out, &err, in, false, inIsTerminal, options.yes});
    Updater first(names, lines);
    first.SetRequest(RequestFor(options, "", ""));
    shared.eraseWarning = first.DataEraseWarning();
    if (shared.eraseWarning && !lines.AcceptDataErase(*shared.eraseWarning)) {
      err << "Update cancelled (error " << kCancelled << ")\n";
      return 1;
    }
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < options.ports.size(); ++i) {
    results[i].port = options.ports[i];
    threads.emplace_back(UpdateOne, std::cref(options), i, std::cref(portTexts[i]),
                         std::ref(shared), &results[i]);
  }
  for (std::thread& thread : threads)
    thread.join();
  board.Finish();
  PrintSummary(results, out);

  bool allUpdated = true;
  bool allRestored = true;
  for (const PortResult& r : results) {
    allUpdated = allUpdated && r.result > 0;
    allRestored = allRestored && r.exitStatus == 0;
  }
  const int status = !allUpdated ? 1 : allRestored ? 0 : kSettingsNotRestored;
  if (json != nullptr) {
    nlohmann::json documents = nlohmann::json::array();
    for (const PortResult& r : results)
      documents.push_back(r.document);
    PrintJson({{"command", "update"}, {"ports", documents}, {"exitStatus", status}}, *json);
  }
  return status;
}

}  // namespace vorobsl::cli
