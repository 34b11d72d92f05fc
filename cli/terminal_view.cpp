#include "cli/terminal_view.h"

#include <algorithm>
#include <cstdio>

#include "cli/message_line.h"
#include "host/signals.h"

namespace vorobsl::cli {

namespace {

constexpr size_t kBarWidth = 30;
constexpr size_t kShortestBar = 10;
constexpr size_t kBarFrame = 3;  // "[", "] "

// The keyboard as a person types: line input with echo, while a question is
// answered (the run keeps keys quiet).
class KeysShown {
 public:
  explicit KeysShown(QuietKeys* keys) : keys_(keys) {
    if (keys_ != nullptr) keys_->Pause();
  }
  ~KeysShown() {
    if (keys_ != nullptr) keys_->Resume();
  }
  KeysShown(const KeysShown&) = delete;
  KeysShown& operator=(const KeysShown&) = delete;

 private:
  QuietKeys* keys_;
};

}  // namespace

std::string ProgressLine(int progress, const std::string* status, int columns) {
  // The last column stays free: writing there makes many terminals wrap.
  const size_t room = columns > 0 ? static_cast<size_t>(columns - 1) : std::string::npos;
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", std::clamp(progress, 0, 100));
  const std::string tail = status != nullptr ? "  " + *status : "";
  const size_t fixed = kBarFrame + 4;

  size_t bar = kBarWidth;
  if (room != std::string::npos && fixed + bar + tail.size() > room) {
    bar = std::max(kShortestBar, room > fixed + tail.size() ? room - fixed - tail.size() : 0);
  }
  std::string line;
  if (room == std::string::npos || fixed + bar <= room) {
    const size_t filled = static_cast<size_t>(std::clamp(progress, 0, 100)) * bar / 100;
    line = "[" + std::string(filled, '#') + std::string(bar - filled, '.') + "] ";
  }
  line += percent;
  const size_t head = line.size();
  line += tail;
  if (line.size() > room) {
    line.resize(room);
    // "..." shows the status was cut, where a few of its characters still fit.
    if (room >= head + 2 + 6) line.replace(room - 3, 3, "...");
  }
  return line;
}

TerminalView::TerminalView(const Setup& setup) : setup_(setup) {}

void TerminalView::Draw() {
  if (!setup_.outIsTerminal) return;
  const int columns = setup_.columns ? setup_.columns() : 0;
  std::ostream& out = *setup_.out;
  // After a resize the old line may have been rewrapped: clear the whole row.
  if (lineOpen_ && columns != drawnColumns_) out << "\r\x1b[2K";
  out << "\r" << ProgressLine(progress_, statusShown_ ? &status_ : nullptr, columns);
  out << "\x1b[K" << std::flush;  // clear what a longer earlier status left
  drawnColumns_ = columns;
  lineOpen_ = true;
}

void TerminalView::FinishLine() {
  if (!lineOpen_) return;
  *setup_.out << "\n" << std::flush;
  lineOpen_ = false;
}

void TerminalView::Pump() {
  if (HostTakeInterrupt() && onInterrupt) onInterrupt();
}

void TerminalView::ShowStatus(const std::string& text) {
  Pump();
  status_ = text;
  statusShown_ = true;
  if (setup_.outIsTerminal) {
    Draw();
  } else {
    *setup_.out << text << "\n" << std::flush;
  }
}

void TerminalView::HideStatus() {
  statusShown_ = false;
  Draw();
}

void TerminalView::SetProgress(int position) {
  Pump();
  if (position == progress_) return;
  progress_ = position;
  Draw();
}

void TerminalView::Notice(const Message& message) {
  FinishLine();
  std::ostream& stream = message.kind == NoticeKind::kError ? *setup_.err : *setup_.out;
  PrintMessage(stream, message);
  stream << std::flush;
}

bool TerminalView::Confirm(const Message& question) {
  FinishLine();
  std::ostream& out = *setup_.out;
  PrintMessage(out, question);
  if (setup_.assumeYes) {
    out << "OK (--yes)\n" << std::flush;
    return true;
  }
  if (!setup_.inIsTerminal) {
    out << "Cancel (no terminal to ask; --yes answers OK)\n" << std::flush;
    return false;
  }
  const KeysShown shown(setup_.quietKeys);
  return Ask();
}

bool TerminalView::AcceptDataErase(const Message& warning) {
  std::ostream& out = *setup_.out;
  PrintMessage(out, warning);
  if (setup_.assumeYes) return true;
  if (!setup_.inIsTerminal) {
    out << "Not going on: nothing was touched. Without a terminal to ask, --yes lets the update "
           "erase the data.\n"
        << std::flush;
    return false;
  }
  // Keys shown before the prompt: showing them flushes what was typed, and an
  // answer typed as soon as the prompt appears must not be flushed with it.
  const KeysShown shown(setup_.quietKeys);
  out << "Continue? [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(*setup_.in, answer)) return false;
  std::transform(answer.begin(), answer.end(), answer.begin(), ::tolower);
  return answer == "y" || answer == "yes";
}

bool TerminalView::Ask() {
  std::ostream& out = *setup_.out;
  for (;;) {
    out << "OK or Cancel? [o/c] " << std::flush;
    std::string answer;
    if (!std::getline(*setup_.in, answer)) return false;
    std::transform(answer.begin(), answer.end(), answer.begin(), ::tolower);
    if (answer == "o" || answer == "ok" || answer == "y" || answer == "yes") return true;
    if (answer == "c" || answer == "cancel" || answer == "n" || answer == "no") return false;
  }
}

}  // namespace vorobsl::cli
