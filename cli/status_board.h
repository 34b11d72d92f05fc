// Several updates' progress on one terminal: a line for each port, redrawn in
// place, with messages printed above the lines. Without a terminal each new
// status is a line of its own, marked with its port.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "app/port_update.h"
#include "app/update_outcome.h"

namespace vorobsl::cli {

class StatusBoard {
 public:
  // columns: the terminal's width now (0: unknown); none when out is no terminal.
  StatusBoard(std::ostream& out, std::vector<std::string> ports, std::function<int()> columns);

  // Safe from any thread.
  // A row for another port, below the others: its index.
  size_t AddRow(const std::string& port);
  // Who is on the row's port ("Tz3k TK-040117"), shown on the live line
  // between the port and the bar.
  void SetInstrument(size_t row, const std::string& text);
  // Also starts the row's next turn after End.
  void SetStatus(size_t row, const std::string& status);
  void SetProgress(size_t row, int progress);
  // How the row's turn ended, in place of its bar and status: in the tone's
  // colour, with the terminal's bell; without a terminal, a line.
  void End(size_t row, const std::string& text, Tone tone);
  // Text (lines, each marked with the row's port) above the board, on stream.
  void Say(size_t row, std::ostream& stream, const std::string& text);
  // Leaves the board as it stands; what follows prints below it.
  void Finish();

 private:
  struct Row {
    std::string mark;  // "[ttyUSB0] "
    std::string instrument = {};
    std::string status = {};
    int progress = 0;
    bool ended = false;
    std::string ending = {};
    Tone tone = Tone::kQuiet;
  };
  void Draw();   // with lock_ held
  void Erase();  // with lock_ held

  std::ostream& out_;
  std::function<int()> columns_;
  std::vector<Row> rows_;
  std::mutex lock_;
  size_t drawn_ = 0;  // rows on the screen, to move back over
};

// "Tz3k TK-040117 FIELD01": what is known of who the instrument is.
std::string InstrumentLabel(const InstrumentSeen& seen);

// One port's update shown on its row of a board: messages above it, on out
// or (a failure's) on err.
class BoardLine final : public PortLine {
 public:
  BoardLine(StatusBoard& board, size_t row, std::ostream& out, std::ostream& err)
      : board_(board), row_(row), out_(out), err_(err) {}

  void Status(const std::string& text, const InstrumentSeen& seen) override {
    board_.SetInstrument(row_, InstrumentLabel(seen));
    board_.SetStatus(row_, text);
  }
  void Progress(int position) override { board_.SetProgress(row_, position); }
  void Say(const std::string& text, bool error) override {
    board_.Say(row_, error ? err_ : out_, text);
  }

 private:
  StatusBoard& board_;
  const size_t row_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace vorobsl::cli
