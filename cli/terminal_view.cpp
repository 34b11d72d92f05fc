#include "cli/terminal_view.h"

#include <algorithm>

#include "cli/message_line.h"
#include "host/signals.h"

namespace vorobsl::cli {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

TerminalView::TerminalView(const Setup& setup) : setup_(setup) {}

void TerminalView::Draw() {
  if (!setup_.outIsTerminal) return;
  const int filled = std::clamp(progress_, 0, 100) * kBarWidth / 100;
  std::ostream& out = *setup_.out;
  out << "\r[" << std::string(static_cast<size_t>(filled), '#')
      << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] ";
  out.width(3);
  out << progress_ << "%";
  if (statusShown_) out << "  " << status_;
  out << "\x1b[K" << std::flush;  // clear what a longer earlier status left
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
