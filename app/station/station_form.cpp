/*
 * Backs the station's window: reads the program's arguments, shows which firmware the updates
 * would send, and starts and stops a Station that runs on runner_'s thread with this form as its
 * view. The view's calls come from the station's and ports' threads and only post tasks through
 * runner_, which update tiles_, tally_ and the controls. Each port name gets one tile and one
 * TileLine for the form's life. The report table is read back from the day's JSON Lines file.
 */
#include "app/station/station_form.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/csv_text.h"
#include "app/firmware_signature.h"
#include "app/messages.h"
#include "host/clock.h"
#include "host/data_folder.h"
#include "host/documents.h"
#include "host/files.h"
#include "host/key_folder.h"
#include "host/local_time.h"

namespace vorobsl {

// The --watch line appears only where SystemWatchHelp() is non-null, with SystemWatchFolder() as
// its default.
std::string StationProgramHelp() {
  const bool watchesAFolder = SystemWatchHelp() != nullptr;
  std::string help = "Usage: vorobsl-station [-rep] [-require-signed]";
  help += watchesAFolder ? " [--watch DIR]" : "";
  help +=
      " [--data-dir DIR]\n"
      "\n"
      "Updates every Halvern instrument plugged in, in a window: press Start, then\n"
      "plug instruments in; each is updated on its own as it appears.\n"
      "\n"
      "  -rep            Choose Firmware loads a TI-TXT file instead of the\n"
      "                  built-in image\n"
      "  -require-signed refuse a firmware file without a signature (FILE.minisig)\n";
  if (watchesAFolder) {
    help +=
        "  --watch DIR     the folder of port links to watch (default:\n"
        "                  " +
        SystemWatchFolder() + ")\n";
  }
  help +=
      "  --data-dir DIR  where the log, the journal and the reports go\n"
      "  --help          print this and end\n"
      "  --version       print the version and end\n"
      "\n"
      "The command line's station is vorobsl station; " +
      ManualOf("vorobsl-station") + "\ntells more.\n";
  return help;
}

namespace {

// The link's own name: the folder is the same for every port.
std::string ShortName(const std::string& port) {
  // A name with no filename part (empty, or ending in a separator) is shown whole; COM5 stays
  // COM5.
  const std::string name = std::filesystem::path(port).filename().string();
  return name.empty() ? port : name;
}

// "2026-12-13": today, where the station stands.
std::string LocalDate() {
  // When local time cannot be had, text stays empty and so does the date.
  std::tm local{};
  char text[16] = "";
  if (HostLocalTime(HostSystemClock().CalendarTime(), &local))
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Strings as they are, null as empty, any other value (numbers, booleans) as its JSON text.
std::string Cell(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.is_null() ? "" : value.dump();
}

std::string VersionCell(const nlohmann::json& value) {
  return value.is_number() ? VersionText(value.get<uint32_t>()) : "";
}

}  // namespace

// One port's update, shown on its tile from the window's thread.
class StationForm::TileLine final : public PortLine {
 public:
  TileLine(StationForm* form, std::string port) : form_(form), port_(std::move(port)) {}

  // Called on the port's thread, so all it needs is copied into the posted task; tiles_ is touched
  // only inside runner_'s tasks. A progress of -1, left by Ended, is set back to 0 so the new
  // turn's bar shows.
  void Status(const std::string& text, const InstrumentSeen& seen) override {
    form_->runner_.Post([form = form_, port = port_, text, seen] {
      TileView& tile = form->tiles_[form->Tile(port)];
      tile.status = text;
      tile.instrument = InstrumentText({seen.model, seen.serial, ""});
      tile.name = seen.name;
      if (tile.progress < 0) tile.progress = 0;
      form->Redraw(form->Tile(port));
    });
  }
  void Progress(int position) override {
    form_->runner_.Post([form = form_, port = port_, position] {
      form->tiles_[form->Tile(port)].progress = position;
      form->Redraw(form->Tile(port));
    });
  }
  // Failures are said by the outcome; the questions --yes answered stay in the log.
  void Say(const std::string&, bool) override {}

 private:
  StationForm* const form_;
  const std::string port_;
};

StationForm::StationForm(StationToolkit* toolkit, StationFormSetup setup)
    : toolkit_(toolkit), setup_(std::move(setup)), runner_(PostingTo(*toolkit)) {
  // --watch and --data-dir take the next argument and skip it; as the last argument they are
  // ignored. Unknown arguments are passed over, and a repeated option keeps its last value.
  const std::vector<std::string>& arguments = setup_.arguments;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const bool valued = i + 1 < arguments.size();
    if (arguments[i] == "-rep") repMode_ = true;
    if (arguments[i] == "-require-signed") requireSigned_ = true;
    if (arguments[i] == "--watch" && valued) watchFolder_ = arguments[++i];
    if (arguments[i] == "--data-dir" && valued) dataFolder_ = arguments[++i];
  }
  // An option left out or given empty falls back to the system's default.
  if (watchFolder_.empty()) watchFolder_ = SystemWatchFolder();
  if (dataFolder_.empty()) dataFolder_ = vorobsl::DataFolder();
  if (!setup_.watch) setup_.watch = MakeSystemPortWatch;
}

StationForm::~StationForm() {
  if (station_) station_->Stop();
  runner_.Close();
}

void StationForm::FormShow() {
  toolkit_->SetCaption(kStationCaption);
  toolkit_->SetEnabled(StationControl::kChooseFirmware, repMode_);
  toolkit_->SetChecked(StationControl::kAnswerYes, true);
  ShowImage();
  ShowCounts();
  ShowIdle();
}

void StationForm::Command(StationControl control) {
  switch (control) {
    case StationControl::kStart:
      StartClick();
      break;
    case StationControl::kChooseFirmware:
      ChooseFirmwareClick();
      break;
    case StationControl::kReport:
      ReportClick();
      break;
    default:
      break;
  }
}

bool StationForm::CloseQuery() {
  // With a station running the window stays open: the station is stopped, and Finished closes the
  // window once Run has returned.
  if (!station_) return true;
  closeWhenStopped_ = true;
  station_->Stop();
  toolkit_->SetText(StationControl::kStatus,
                    "Closing once the updates that have left their firmware have finished...");
  toolkit_->SetEnabled(StationControl::kStart, false);
  return false;
}

StationSetup StationForm::Setup() const {
  StationSetup setup;
  setup.dataDir = dataFolder_;
  setup.firmware = firmware_;
  setup.request.repMode = repMode_;
  setup.request.signatures = {TrustedKeysFolder(), {}, requireSigned_};
  setup.request.assumeYes = toolkit_->Checked(StationControl::kAnswerYes);
  // Ticked, it answers OK to "Newer Firmware" too, as its label says.
  setup.request.allowOlder = setup.request.assumeYes;
  setup.request.reloadSameVersion = toolkit_->Checked(StationControl::kForce);
  setup.request.recoveryAdvice = "Update it with the firmware updater, which asks whose it is.";
  return setup;
}

void StationForm::ShowImage() {
  // A chosen file that cannot be sent is shown as an error, dropped, and the built-in image is
  // prepared instead; if that fails too, a second notice is shown and Start stays disabled.
  StationSetup setup = Setup();
  std::optional<Message> error = PrepareStationImage(setup, &image_);
  if (error && !firmware_.empty()) {
    // The file chosen cannot be sent: the built-in image stays.
    toolkit_->Notice(*error);
    firmware_.clear();
    setup.firmware.clear();
    error = PrepareStationImage(setup, &image_);
  }
  imageReady_ = !error;
  if (error) toolkit_->Notice(*error);
  toolkit_->SetText(StationControl::kFirmware,
                    !imageReady_        ? "Firmware: none can be sent"
                    : firmware_.empty() ? "Firmware: " + image_.title + " (built in)"
                                        : "Firmware: " + image_.title + " from " +
                                              std::filesystem::path(firmware_).filename().string() +
                                              "; signature: " + SignatureLine(image_.signature));
  toolkit_->SetEnabled(StationControl::kStart, imageReady_);
}

void StationForm::ShowCounts() {
  // Rare outcomes appear only when nonzero. Example: counts 3, 1 and 0 with 3 instruments over 4
  // turns give "3 updated · 1 failed · 0 up to date (3 instruments, 4 turns)"; with turns equal to
  // instruments the turns part is left out.
  std::string text = std::to_string(tally_.Count(Outcome::kUpdated)) + " updated · " +
                     std::to_string(tally_.Count(Outcome::kFailed)) + " failed · " +
                     std::to_string(tally_.Count(Outcome::kUpToDate)) + " up to date";
  for (const Outcome rare : {Outcome::kNotAllRestored, Outcome::kLeftAlone}) {
    if (tally_.Count(rare) > 0)
      text += " · " + std::to_string(tally_.Count(rare)) + " " + OutcomeWord(rare);
  }
  // An instrument's last turn counts: one finished when plugged back counts once.
  const int instruments = tally_.Instruments();
  if (instruments > 0) {
    text +=
        " (" + std::to_string(instruments) + (instruments == 1 ? " instrument" : " instruments");
    if (tally_.Turns() > instruments) text += ", " + std::to_string(tally_.Turns()) + " turns";
    text += ")";
  }
  toolkit_->SetText(StationControl::kCounts, text);
}

void StationForm::ShowIdle() {
  toolkit_->SetText(StationControl::kStart, "Start");
  toolkit_->SetEnabled(StationControl::kStart, imageReady_);
  toolkit_->SetEnabled(StationControl::kChooseFirmware, repMode_);
  toolkit_->SetEnabled(StationControl::kForce, true);
  toolkit_->SetEnabled(StationControl::kAnswerYes, true);
  toolkit_->SetText(StationControl::kStatus,
                    "Press Start, then plug instruments in at " + watchFolder_ + ".");
}

void StationForm::StartClick() {
  // The same button starts and stops; while stopping it stays disabled until Finished shows the
  // idle window.
  if (!station_) {
    Start();
    return;
  }
  station_->Stop();
  toolkit_->SetEnabled(StationControl::kStart, false);
  toolkit_->SetText(StationControl::kStatus,
                    "Stopping once the updates that have left their firmware have finished...");
}

void StationForm::Start() {
  if (image_.eraseWarning && !toolkit_->Confirm(*image_.eraseWarning)) return;
  // If the folder cannot be made, CheckReportFile below fails on it.
  MakeFolder(Disk(), (std::filesystem::path(dataFolder_) / "reports").string().c_str());
  // Its day is recorded, or it does not start.
  if (const int r = CheckReportFile(TodaysReport()); r < 0) {
    toolkit_->Notice(Message{"Report Error", ReportFailedText(TodaysReport(), r)});
    return;
  }
  // Fixed at Start, so a station still running past midnight keeps writing to the file of the day
  // it began.
  reportPath_ = TodaysReport();
  // The setup is copied now, which is why Choose Firmware, Force and Answer yes are disabled
  // below: changes would not reach the running station.
  StationSetup setup = Setup();
  setup.eraseWarning = image_.eraseWarning;
  setup.reportFile = reportPath_;
  // Made per start; it must outlive the station, which holds a reference to it.
  watch_ = setup_.watch(watchFolder_);
  station_ = std::make_unique<Station>(setup, *watch_, *setup_.ports, *this, setup_.run);
  // Run blocks on runner_'s thread until the station closes and its updates have ended; Finished
  // is then posted back.
  runner_.Start([this] {
    station_->Run();
    runner_.Post([this] { Finished(); });
  });
  toolkit_->SetText(StationControl::kStart, "Stop");
  for (const StationControl control :
       {StationControl::kChooseFirmware, StationControl::kForce, StationControl::kAnswerYes}) {
    toolkit_->SetEnabled(control, false);
  }
  toolkit_->SetText(StationControl::kStatus, "Updating every instrument plugged in at " +
                                                 watchFolder_ + " to " + image_.title + ".");
}

void StationForm::Finished() {
  // Waits for runner_'s task to end before the station it ran is destroyed; the station goes
  // before the watch it refers to.
  runner_.Wait();
  station_.reset();
  watch_.reset();
  ShowIdle();
  if (closeWhenStopped_) toolkit_->Close();
}

void StationForm::ChooseFirmwareClick() {
  const std::optional<std::string> path = toolkit_->ChooseFirmware();
  if (!path) return;
  // ShowImage clears firmware_ when the file cannot be sent, so firmware_ == *path below means it
  // was accepted; declining the question restores the file chosen before.
  const std::string before = firmware_;
  firmware_ = *path;
  ShowImage();
  // An unsigned file is sent only when the user says so, once, naming it.
  if (firmware_ == *path && UnsignedWarning(firmware_, image_.signature) &&
      !toolkit_->Confirm(UnsignedQuestion(firmware_))) {
    firmware_ = before;
    ShowImage();
  }
}

std::string StationForm::TodaysReport() const {
  return (std::filesystem::path(dataFolder_) / "reports" / ("station-" + LocalDate() + ".jsonl"))
      .string();
}

void StationForm::ReportClick() {
  ReportTable report;
  // Before any start, today's file is read; after one, the file that station wrote.
  report.path = reportPath_.empty() ? TodaysReport() : reportPath_;
  report.header = {"Time",   "Port",  "Model",   "Serial",    "Name",
                   "Before", "After", "Outcome", "Next step", "Seconds"};
  std::unique_ptr<char[]> text;
  // A missing or empty file gives a table with the header and no rows.
  if (LoadWholeFile(report.path.c_str(), &text) > 0) {
    std::istringstream lines(text.get());
    for (std::string line; std::getline(lines, line);) {
      // Parsed without exceptions: a line that is not JSON, or not an object, is skipped.
      const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_object()) continue;
      const nlohmann::json error = j.value("errorCode", nlohmann::json());
      // Missing keys give empty cells; a numeric errorCode 5 turns outcome X into "X (error 5)";
      // seconds come from integer division, so 1999 ms shows 1.
      report.rows.push_back({Cell(j.value("time", nlohmann::json())),
                             ShortName(Cell(j.value("port", nlohmann::json()))),
                             Cell(j.value("model", nlohmann::json())),
                             Cell(j.value("serial", nlohmann::json())),
                             Cell(j.value("name", nlohmann::json())),
                             VersionCell(j.value("versionBefore", nlohmann::json())),
                             VersionCell(j.value("versionAfter", nlohmann::json())),
                             Cell(j.value("outcome", nlohmann::json())) +
                                 (error.is_number() ? " (error " + error.dump() + ")" : ""),
                             Cell(j.value("nextStep", nlohmann::json())),
                             std::to_string(j.value("durationMs", 0) / 1000)});
    }
  }
  // Lines are written as turns end; the table reads in the order they began
  // (ISO times sort as text).
  std::stable_sort(report.rows.begin(), report.rows.end(),
                   [](const auto& a, const auto& b) { return a[0] < b[0]; });
  // Captures copies of header and rows, so the exporter stays usable after this function returns.
  report.exportCsv = [header = report.header,
                      rows = report.rows](const std::string& path) -> std::optional<Message> {
    std::string csv = CsvRow(header);
    for (const std::vector<std::string>& row : rows)
      csv += CsvRow(row);
    FileReplacement file{Disk()};
    int r = file.Open(path.c_str());
    if (r > 0) r = file.Commit(csv);
    if (r > 0) return std::nullopt;
    return Message{"Export Error",
                   "The report could not be written to " + path + ": " + SystemErrorText(r)};
  };
  toolkit_->ShowReport(report);
}

PortLine& StationForm::Arrived(const WatchedPort& port) {
  // Called on the station's thread: the tile is reset through runner_, while the line is returned
  // at once because the station needs it now.
  runner_.Post([this, name = port.name] {
    TileView& tile = tiles_[Tile(name)];
    tile = TileView{ShortName(name)};
    Redraw(Tile(name));
  });
  // One TileLine per port name, kept for the form's life, so the reference returned stays valid
  // across the port's later appearances.
  const std::lock_guard<std::mutex> hold(linesLock_);
  std::unique_ptr<TileLine>& line = lines_[port.name];
  if (!line) line = std::make_unique<TileLine>(this, port.name);
  return *line;
}

void StationForm::Waiting(const std::string& port, int atOnce) {
  runner_.Post([this, port, text = WaitingText(atOnce)] {
    tiles_[Tile(port)].status = text;
    Redraw(Tile(port));
  });
}

void StationForm::Ended(const StationRecord& record) {
  // Called from the port's thread; the record is copied into the task.
  runner_.Post([this, record] {
    TileView& tile = tiles_[Tile(record.port.name)];
    const InstrumentSeen& seen = record.update.instrument;
    tile.status = OutcomeText(record);
    tile.tone = ToneOf(record.outcome);
    tile.instrument = InstrumentText({seen.model, seen.serial, ""});
    tile.name = seen.name;
    tile.progress = -1;  // over: its outcome says the rest
    Redraw(Tile(record.port.name));
    tally_.Add(record);
    ShowCounts();
    toolkit_->Bell();
  });
}

void StationForm::Gone(const std::string& port) {
  runner_.Post([this, port] {
    tiles_[Tile(port)].present = false;
    Redraw(Tile(port));
  });
}

void StationForm::ReportFailed(const std::string& port, const std::string& path, int r) {
  // The station stops itself; the updates running end first.
  runner_.Post([this, port, path, r] {
    toolkit_->Notice(Message{"Report Error", ReportFailedText(path, r) + "\n\nThe line of " +
                                                 ShortName(port) +
                                                 " is missing; the station stops. Press Start "
                                                 "once the report can be written."});
  });
}

// Tiles are made on a port's first mention and never removed, so an index stays valid; tileOf_
// keys by full name while the tile shows the short one.
size_t StationForm::Tile(const std::string& port) {
  const auto found = tileOf_.find(port);
  if (found != tileOf_.end()) return found->second;
  tiles_.push_back(TileView{ShortName(port)});
  tileOf_[port] = tiles_.size() - 1;
  return tiles_.size() - 1;
}

void StationForm::Redraw(size_t index) {
  toolkit_->ShowTile(index, tiles_[index]);
}

}  // namespace vorobsl
