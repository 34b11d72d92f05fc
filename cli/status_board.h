// Several updates' progress on one terminal: a line for each port, redrawn in
// place, with messages printed above the lines. Without a terminal each new
// status is a line of its own, marked with its port.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace vorobsl::cli {

class StatusBoard {
 public:
  // columns: the terminal's width now (0: unknown); none when out is no terminal.
  StatusBoard(std::ostream& out, std::vector<std::string> ports, std::function<int()> columns);

  // Safe from any thread.
  void SetStatus(size_t row, const std::string& status);
  void SetProgress(size_t row, int progress);
  // Text (lines, each marked with the row's port) above the board, on stream.
  void Say(size_t row, std::ostream& stream, const std::string& text);
  // Leaves the board as it stands; what follows prints below it.
  void Finish();

 private:
  struct Row {
    std::string mark;  // "[ttyUSB0] "
    std::string status;
    int progress = 0;
  };
  void Draw();   // with lock_ held
  void Erase();  // with lock_ held

  std::ostream& out_;
  std::function<int()> columns_;
  std::vector<Row> rows_;
  std::mutex lock_;
  bool drawn_ = false;
};

}  // namespace vorobsl::cli
