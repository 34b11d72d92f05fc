#include "cli/status_board.h"

#include <sstream>

#include "cli/terminal_view.h"

namespace vorobsl::cli {

StatusBoard::StatusBoard(std::ostream& out, std::vector<std::string> ports,
                         std::function<int()> columns)
    : out_(out), columns_(std::move(columns)) {
  for (std::string& port : ports)
    rows_.push_back({"[" + port + "] ", "", 0});
}

void StatusBoard::SetStatus(size_t row, const std::string& status) {
  const std::lock_guard<std::mutex> hold(lock_);
  rows_[row].status = status;
  if (columns_) {
    Draw();
  } else {
    out_ << rows_[row].mark << status << "\n" << std::flush;
  }
}

void StatusBoard::SetProgress(size_t row, int progress) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (rows_[row].progress == progress) return;
  rows_[row].progress = progress;
  if (columns_) Draw();
}

void StatusBoard::Say(size_t row, std::ostream& stream, const std::string& text) {
  std::ostringstream lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines << rows_[row].mark << line << "\n";
  const std::lock_guard<std::mutex> hold(lock_);
  Erase();
  stream << lines.str() << std::flush;
  if (columns_) Draw();
}

void StatusBoard::Finish() {
  const std::lock_guard<std::mutex> hold(lock_);
  drawn_ = false;
}

void StatusBoard::Erase() {
  if (!drawn_) return;
  // Up to the board's first line, and clear from there to the end of the screen.
  out_ << "\x1b[" << rows_.size() << "A\r\x1b[J";
  drawn_ = false;
}

void StatusBoard::Draw() {
  const int columns = columns_();
  if (drawn_) out_ << "\x1b[" << rows_.size() << "A";
  for (const Row& row : rows_) {
    const int room = columns > 0 ? std::max(1, columns - static_cast<int>(row.mark.size())) : 0;
    std::string line = row.mark + ProgressLine(row.progress, &row.status, room);
    if (columns > 0 && line.size() > static_cast<size_t>(columns - 1)) line.resize(columns - 1);
    out_ << "\r" << line << "\x1b[K\n";
  }
  out_ << std::flush;
  drawn_ = true;
}

}  // namespace vorobsl::cli
