#include "cli/status_board.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vorobsl::cli {
namespace {

TEST(StatusBoardTest, ALiveLinePerPortWithinANarrowTerminal) {
  std::ostringstream out;
  StatusBoard board(out, {"ttyUSB0", "ttyUSB1"}, [] { return 32; });
  board.SetStatus(0, "Uploading new firmware code...");
  board.SetProgress(0, 50);
  board.SetStatus(1, "Erasing firmware memory...");
  board.Say(1, out, "Batteries Too Low: The battery power is too low!");
  board.Finish();

  const std::string shown = out.str();
  size_t rows = 0;
  for (size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 1)) {
    const size_t end = shown.find("\x1b[K", at);
    if (end == std::string::npos || shown.compare(at + 1, 3, "\x1b[J") == 0) continue;
    ++rows;
    EXPECT_LE(end - at - 1, 31u) << shown.substr(at + 1, end - at - 1);
  }
  EXPECT_EQ(rows, 8u);  // four drawings of two rows, the last after the message
  EXPECT_NE(shown.find("\r[ttyUSB0] [#####.....]  50%  Up\x1b[K\n"), std::string::npos) << shown;
  // The board moves up over itself, and clears itself for a message.
  EXPECT_NE(shown.find("\x1b[2A\r[ttyUSB0]"), std::string::npos);
  EXPECT_NE(
      shown.find("\x1b[2A\r\x1b[J[ttyUSB1] Batteries Too Low: The battery power is too low!\n"),
      std::string::npos);
}

TEST(StatusBoardTest, WithoutATerminalEachStatusIsAMarkedLine) {
  std::ostringstream out;
  StatusBoard board(out, {"a", "b"}, nullptr);
  board.SetStatus(1, "Connecting to Tz3k...");
  board.SetProgress(1, 40);
  board.Say(0, out, "Wrong Device: expected a Tz3k;\nfound a Tz30.");
  EXPECT_EQ(out.str(),
            "[b] Connecting to Tz3k...\n"
            "[a] Wrong Device: expected a Tz3k;\n[a] found a Tz30.\n");
}

// The station's rows come as ports appear; each turn ends in its colour, with
// the bell on a terminal and a line without one.
TEST(StatusBoardTest, ARowAddedLaterEndsInItsColour) {
  std::ostringstream out;
  StatusBoard board(out, {}, [] { return 80; });
  const size_t row = board.AddRow("a");
  board.SetInstrument(row, "Tz3k TK-1");
  board.SetStatus(row, "Uploading new firmware code...");
  board.End(row, "failed (error -21)", Tone::kBad);
  const std::string shown = out.str();
  EXPECT_NE(shown.find("\r[a] Tz3k TK-1  [.........................]   0%  Uploading"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\x1b[1A\r\x1b[1;31m[a] Tz3k TK-1  failed (error -21)\x1b[0m\x1b[K\n\a"),
            std::string::npos)
      << shown;
  // The next instrument on the port starts the row again.
  board.SetStatus(row, "Connecting to Tz3k...");
  EXPECT_EQ(out.str().find("failed", shown.size()), std::string::npos);

  std::ostringstream plain;
  StatusBoard lines(plain, {}, nullptr);
  const size_t first = lines.AddRow("a");
  const size_t second = lines.AddRow("b");
  lines.SetInstrument(second, "Tz3k TK-2");
  lines.End(second, "up to date (2.04), nothing written", Tone::kQuiet);
  lines.End(first, "failed (error -21)", Tone::kBad);
  EXPECT_EQ(plain.str(),
            "[b] Tz3k TK-2: up to date (2.04), nothing written\n[a] failed (error -21)\n");
}

}  // namespace
}  // namespace vorobsl::cli
