// The update sequence on a terminal: a one-line progress bar with the status
// text when output goes to a terminal, one line per status step otherwise;
// messages as "Title: text"; questions answered at the terminal.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "app/update_view.h"
#include "cli/terminal.h"

namespace vorobsl::cli {

// The bar's line for a terminal of columns (0: unlimited): "[###...]  42%  status",
// kept within columns - 1 characters so the terminal never wraps it. The bar
// gives way first, then the end of the status.
std::string ProgressLine(int progress, const std::string* status, int columns);

class TerminalView final : public UpdateView {
 public:
  struct Setup {
    std::ostream* out;
    std::ostream* err;
    std::istream* in;
    bool outIsTerminal;  // draw the bar in place
    bool inIsTerminal;   // questions can be asked
    bool assumeYes;      // --yes: every question is answered OK
    // The terminal's width at this moment (0: unknown); none: unlimited.
    std::function<int()> columns = nullptr;
    // Keys hidden during the run; shown again while a question is asked.
    QuietKeys* quietKeys = nullptr;
  };
  explicit TerminalView(const Setup& setup);

  // The warning of an update that erases the instrument's stored data, before
  // anything is touched: with --yes it goes on; on a terminal the user is
  // asked "Continue? [y/N]"; without one it does not go on. True to go on.
  bool AcceptDataErase(const Message& warning);

  void ShowStatus(const std::string& text) override;
  void HideStatus() override;
  void SetProgress(int position) override;
  // Ctrl-C pressed since the last look goes to onInterrupt.
  void Pump() override;
  void Notice(const Message& message) override;
  bool Confirm(const Message& question) override;

  // Ends the bar's line so what follows starts on a fresh one.
  void FinishLine();

  // What Ctrl-C does; the terminal looks for it whenever the update shows something.
  std::function<void()> onInterrupt;

 private:
  void Draw();
  bool Ask();

  Setup setup_;
  std::string status_;
  bool statusShown_ = false;
  int progress_ = 0;
  bool lineOpen_ = false;
  int drawnColumns_ = 0;  // the width the open line was drawn for
};

}  // namespace vorobsl::cli
