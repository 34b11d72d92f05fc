/*
 * Keeps one Row per port and shows them in one of two ways: with a columns function, as a block
 * redrawn in place with ANSI cursor codes; without one, as plain lines marked with the port. Every
 * public method takes lock_, so output from several threads never interleaves mid-line, and Draw
 * and Erase expect the lock to be held. drawn_ counts the rows last drawn, which the next Draw or
 * Erase moves the cursor back up over. Finish zeroes it so that later output stays below the
 * board.
 */
#include "cli/status_board.h"

#include <sstream>

#include "cli/terminal_view.h"

namespace vorobsl::cli {

namespace {

// kWorking and kQuiet fall through to cyan.
const char* Colour(Tone tone) {
  switch (tone) {
    case Tone::kGood:
      return "\x1b[32m";  // green
    case Tone::kBad:
      return "\x1b[1;31m";  // bold red: the one to look at
    case Tone::kWarning:
      return "\x1b[33m";  // yellow
    case Tone::kWorking:
    case Tone::kQuiet:
      break;
  }
  return "\x1b[36m";  // cyan
}

}  // namespace

std::string InstrumentLabel(const InstrumentSeen& seen) {
  std::string label;
  // Joins the known parts with single spaces and skips empty ones: model A, empty serial and name
  // B give "A B".
  for (const std::string* part : {&seen.model, &seen.serial, &seen.name}) {
    if (!part->empty()) label += (label.empty() ? "" : " ") + *part;
  }
  return label;
}

StatusBoard::StatusBoard(std::ostream& out, std::vector<std::string> ports,
                         std::function<int()> columns)
    : out_(out), columns_(std::move(columns)) {
  for (std::string& port : ports)
    rows_.push_back({"[" + port + "] "});
}

size_t StatusBoard::AddRow(const std::string& port) {
  const std::lock_guard<std::mutex> hold(lock_);
  rows_.push_back({"[" + port + "] "});
  return rows_.size() - 1;
}

void StatusBoard::SetInstrument(size_t row, const std::string& text) {
  const std::lock_guard<std::mutex> hold(lock_);
  rows_[row].instrument = text;
}

void StatusBoard::SetStatus(size_t row, const std::string& status) {
  const std::lock_guard<std::mutex> hold(lock_);
  rows_[row].status = status;
  // A new status reopens an ended row, so the next plug's bar replaces the old ending.
  rows_[row].ended = false;
  if (columns_) {
    Draw();
  } else {
    out_ << rows_[row].mark << status << "\n" << std::flush;
  }
}

void StatusBoard::SetProgress(size_t row, int progress) {
  const std::lock_guard<std::mutex> hold(lock_);
  // An unchanged value draws nothing. Without a terminal, progress is never printed.
  if (rows_[row].progress == progress) return;
  rows_[row].progress = progress;
  if (columns_) Draw();
}

void StatusBoard::End(size_t row, const std::string& text, Tone tone) {
  const std::lock_guard<std::mutex> hold(lock_);
  Row& r = rows_[row];
  r.ended = true;
  r.ending = text;
  r.tone = tone;
  if (columns_) {
    Draw();
    out_ << "\a" << std::flush;  // heard across the bench: one to unplug
  } else {
    // Without a live line, the ending carries the instrument label as its prefix.
    out_ << r.mark << (r.instrument.empty() ? "" : r.instrument + ": ") << text << "\n"
         << std::flush;
  }
}

void StatusBoard::Say(size_t row, std::ostream& stream, const std::string& text) {
  const std::lock_guard<std::mutex> hold(lock_);
  std::ostringstream lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines << rows_[row].mark << line << "\n";
  // The board is erased first so the message lines land where it was, then redrawn beneath them.
  // Splitting the text gives every line the port mark.
  Erase();
  stream << lines.str() << std::flush;
  if (columns_) Draw();
}

void StatusBoard::Finish() {
  const std::lock_guard<std::mutex> hold(lock_);
  drawn_ = 0;
}

void StatusBoard::Erase() {
  if (drawn_ == 0) return;
  // Up to the board's first line, and clear from there to the end of the screen.
  out_ << "\x1b[" << drawn_ << "A\r\x1b[J";
  drawn_ = 0;
}

void StatusBoard::Draw() {
  const int columns = columns_();
  // Moves up over the last drawing so this one overwrites it in place.
  if (drawn_ > 0) out_ << "\x1b[" << drawn_ << "A";
  for (const Row& row : rows_) {
    const std::string head = row.mark + (row.instrument.empty() ? "" : row.instrument + "  ");
    // Space left for the bar and status after the head, at least 1. It is 0 when the width is
    // unknown.
    const int room = columns > 0 ? std::max(1, columns - static_cast<int>(head.size())) : 0;
    std::string line =
        head + (row.ended ? row.ending : ProgressLine(row.progress, &row.status, room));
    // Cut to one less than the width, so 80 columns allow 79 characters. The colour codes are
    // added after the cut.
    if (columns > 0 && line.size() > static_cast<size_t>(columns - 1)) line.resize(columns - 1);
    // The colour's codes take no room on the screen.
    if (row.ended) line = Colour(row.tone) + line + "\x1b[0m";
    // \r starts at column 0, and \x1b[K clears whatever a longer earlier line left to the right.
    out_ << "\r" << line << "\x1b[K\n";
  }
  out_ << std::flush;
  // The next Draw or Erase moves up this many rows.
  drawn_ = rows_.size();
}

}  // namespace vorobsl::cli
