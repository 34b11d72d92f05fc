// What only a toolkit can do for the station's window. StationForm decides
// everything and calls these; a binding (Qt's, Win32's) draws and forwards
// the user's actions to StationForm.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/toolkit.h"
#include "app/update_outcome.h"

namespace vorobsl {

// The window's controls besides the tiles.
enum class StationControl {
  kFirmware,        // label: the image every update sends
  kChooseFirmware,  // button
  kForce,           // check box: update instruments already up to date
  kAnswerYes,       // check box: answer OK to every question, as --yes
  kStart,           // button: Start, or Stop while the station runs
  kCounts,          // label: updated / failed / up to date
  kReport,          // button: today's report
  kStatus,          // label: what the station does
};

// A tile's background as 0xRRGGBB, as the terminal's colours: green updated,
// red failed, amber not all restored, grey-blue left as it was, white while
// it works. Every binding paints these.
constexpr uint32_t TileBackground(Tone tone) {
  switch (tone) {
    case Tone::kGood:
      return 0xc9efc4;
    case Tone::kBad:
      return 0xf5b8b5;
    case Tone::kWarning:
      return 0xf7dd94;
    case Tone::kQuiet:
      return 0xd5dde8;
    case Tone::kWorking:
      break;
  }
  return 0xffffff;
}

// One port's tile.
struct TileView {
  std::string port;             // the link's name ("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")
  std::string instrument = {};  // "Tz3k TK-040117"; empty until known
  std::string name = {};        // a logger's name ("FIELD01")
  std::string status = {};      // the update's status, or how its turn ended
  int progress = -1;            // 0..100 while its update runs; -1: no bar
  Tone tone = Tone::kWorking;
  bool present = true;  // false once unplugged
};

// Today's report as a table, its rows in the order the turns began.
struct ReportTable {
  std::string path;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // Writes the table as comma-separated values to the file chosen: nothing
  // when written, else the message to show.
  std::function<std::optional<Message>(const std::string& path)> exportCsv;
};

// Besides Toolkit's: Post runs the station's reports; Close asks
// StationForm::CloseQuery.
class StationToolkit : public Toolkit {
 public:
  virtual void SetText(StationControl control, const std::string& text) = 0;
  virtual void SetEnabled(StationControl control, bool enabled) = 0;
  virtual void SetChecked(StationControl box, bool checked) = 0;
  virtual bool Checked(StationControl box) = 0;
  // Shows tile number index (0, 1, ... as ports first appear), or draws it anew.
  virtual void ShowTile(size_t index, const TileView& tile) = 0;
  // The system's sound, heard across the bench: an instrument's turn is over.
  virtual void Bell() = 0;

  // A TI-TXT file chosen by the user; nothing when cancelled.
  virtual std::optional<std::string> ChooseFirmware() = 0;
  // Beside the window, not over it (the tiles go on changing), sized to its
  // columns; Close is its default button, and Export CSV... asks for a file
  // and calls report.exportCsv.
  virtual void ShowReport(const ReportTable& report) = 0;
};

}  // namespace vorobsl
