// StationForm: the station's window without a toolkit — a tile per port with
// its instrument, status, bar and outcome colour; the firmware every update
// sends at the top; a running count of updated / failed / up to date; today's
// report a click away. The station is the one `vorobsl station` runs, on a
// thread of its own (ReportingThread); what it shows reaches the window
// through the toolkit's Post, so the window never waits for an instrument.
// A port unplugged stops its own update, and only that one.
//
// A binding (app/qt/station) implements StationToolkit and forwards: FormShow
// when the window first appears, Command for a button, CloseQuery before any
// close.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/station/port_watch.h"
#include "app/station/station.h"
#include "app/station/station_toolkit.h"
#include "app/update_thread.h"

namespace vorobsl {

// What `vorobsl-station --help` prints: --watch where the system's watch
// takes a folder, and where the manual is here.
std::string StationProgramHelp();

// What start-up takes from the platform.
struct StationFormSetup {
  // After the program's name: "-rep" (a firmware file may be chosen),
  // "-require-signed" (it must carry a signature),
  // "--watch DIR" and "--data-dir DIR"; others are ignored.
  std::vector<std::string> arguments;
  PortSource* ports = nullptr;  // not owned
  // The watch of the folder; none: the system's, made at each start.
  std::function<std::unique_ptr<PortWatch>(const std::string& folder)> watch;
  PortUpdateRunner run = RunPortUpdate;
};

class StationForm final : public StationView {
 public:
  // The toolkit outlives the form.
  StationForm(StationToolkit* toolkit, StationFormSetup setup);
  // Stops the station and waits for the updates still running.
  ~StationForm() override;
  StationForm(const StationForm&) = delete;
  StationForm& operator=(const StationForm&) = delete;

  void FormShow();
  void Command(StationControl control);
  // True when the window may close; while the station runs it is stopped
  // first, and the window closes once the updates have ended.
  bool CloseQuery();

  bool Running() const { return station_ != nullptr; }
  const std::string& ReportPath() const { return reportPath_; }
  const std::string& DataFolder() const { return dataFolder_; }
  // The report file of today, where the station stands.
  std::string TodaysReport() const;

  // The station's view, from its threads.
  PortLine& Arrived(const WatchedPort& port) override;
  void Waiting(const std::string& port, int atOnce) override;
  void Ended(const StationRecord& record) override;
  void Gone(const std::string& port) override;
  void ReportFailed(const std::string& port, const std::string& path, int r) override;

 private:
  class TileLine;

  void StartClick();
  void ChooseFirmwareClick();
  void ReportClick();
  void Start();
  void Finished();
  void ShowImage();
  void ShowCounts();
  void ShowIdle();
  // The tile of port, made when it first appears; on the window's thread.
  size_t Tile(const std::string& port);
  void Redraw(size_t index);
  StationSetup Setup() const;

  StationToolkit* toolkit_;
  StationFormSetup setup_;
  bool repMode_ = false;
  bool requireSigned_ = false;
  std::string watchFolder_;
  std::string dataFolder_;
  std::string firmware_;  // empty: the built-in image
  StationImage image_;
  bool imageReady_ = false;
  std::string reportPath_;  // the day the station last started

  // On the window's thread.
  std::vector<TileView> tiles_;
  std::map<std::string, size_t> tileOf_;
  InstrumentTally tally_;
  bool closeWhenStopped_ = false;

  // The lines the ports' updates show on, made on the station's thread.
  std::mutex linesLock_;
  std::map<std::string, std::unique_ptr<TileLine>> lines_;

  std::unique_ptr<PortWatch> watch_;
  std::unique_ptr<Station> station_;
  ReportingThread runner_;  // runs the station; posts what it shows
};

}  // namespace vorobsl
