/*
 * Drives TerminalView and ProgressLine over string streams and checks exactly what is written.
 * Setup says whether output and input are terminals and whether --yes was given. Off a terminal
 * each status is one plain line. On one, a bar and status are redrawn after a carriage return and
 * cut to fit the column count, which is read again at each drawing. Confirm and AcceptDataErase
 * take their answer from --yes, from lines read on the input stream, or refuse.
 */
#include "cli/terminal_view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorobsl::cli {
namespace {

struct Terminal {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  TerminalView::Setup Setup(bool outTty, bool inTty, bool yes) {
    // The fields are in this order: the output, error and input streams, then whether output is a
    // terminal, whether input is one, and --yes.
    return {&out, &err, &in, outTty, inTty, yes};
  }
};

TEST(TerminalViewTest, WithoutATerminalEachStatusIsALine) {
  Terminal t;
  TerminalView view(t.Setup(false, false, false));
  view.ShowStatus("Connecting to Tz3k...");
  view.SetProgress(50);
  view.ShowStatus("Erasing firmware memory...");
  view.Notice({"Batteries Too Low", "The battery power is too low!", NoticeKind::kError});
  // Without a terminal, SetProgress writes nothing, and the notice goes to err as "title: text".
  EXPECT_EQ(t.out.str(), "Connecting to Tz3k...\nErasing firmware memory...\n");
  EXPECT_EQ(t.err.str(), "Batteries Too Low: The battery power is too low!\n");
}

TEST(TerminalViewTest, OnATerminalTheBarIsRedrawnInPlace) {
  Terminal t;
  TerminalView view(t.Setup(true, false, false));
  view.ShowStatus("Uploading new firmware code...");
  view.SetProgress(50);
  view.Notice({"Info", "done", NoticeKind::kInformation});
  const std::string shown = t.out.str();
  // The bar has 30 cells, so 50% fills 15 of them. The first drawing comes from ShowStatus at 0%.
  EXPECT_NE(shown.find("\r[..............................]   0%  Uploading"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\r[###############...............]  50%  Uploading new firmware code..."),
            std::string::npos);
  // Before a notice, the line is cleared to its end and a newline is written.
  EXPECT_NE(shown.find("\x1b[K\nInfo: done\n"), std::string::npos);
}

TEST(TerminalViewTest, TheLineFitsANarrowTerminalAndFollowsItsResize) {
  Terminal t;
  int columns = 60;
  TerminalView::Setup setup = t.Setup(true, false, false);
  // The lambda reads columns by reference, so changing columns below acts as a resize at the next
  // drawing.
  setup.columns = [&columns] { return columns; };
  TerminalView view(setup);
  const std::string status = "Restarting the Hygrometer Mk 3B, please wait...";
  view.ShowStatus(status);
  view.SetProgress(42);
  columns = 30;
  view.SetProgress(43);
  columns = 12;
  view.SetProgress(44);
  columns = 100;
  view.SetProgress(45);

  // Each drawing, between its carriage return and its clear-to-end, stays
  // clear of the last column of the width it was drawn for.
  const std::string shown = t.out.str();
  std::vector<std::string> lines;
  // This takes the text between each carriage return and the next escape. The empty piece in
  // "\r\x1b[2K\r" is skipped by end > at + 1.
  for (size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 1)) {
    const size_t end = shown.find('\x1b', at);
    if (end > at + 1) lines.push_back(shown.substr(at + 1, end - at - 1));
  }
  ASSERT_EQ(lines.size(), 5u) << shown;
  // At width 60 the line is 59 characters: a 12-character bar, 5 for the percentage, 2 spaces, and
  // the status cut to 37 characters plus "...".
  EXPECT_EQ(lines[0], "[..........]   0%  Restarting the Hygrometer Mk 3B, plea...");
  EXPECT_EQ(lines[1], "[####......]  42%  Restarting the Hygrometer Mk 3B, plea...");
  // At width 30 the line is 29 characters, with the status cut to "Restart...".
  EXPECT_EQ(lines[2], "[####......]  43%  Restart...");
  // At width 12 the bar is dropped, and " 44%  Resta" is 11 characters.
  EXPECT_EQ(lines[3], " 44%  Resta");
  EXPECT_EQ(lines[4], "[#############.................]  45%  " + status);
  // A resize clears the whole row, which the terminal may have rewrapped.
  EXPECT_NE(shown.find("\r\x1b[2K\r[####......]  43%"), std::string::npos);
}

TEST(TerminalViewTest, ProgressLineGivesWayBarFirstThenStatus) {
  const std::string status = "Uploading new firmware code...";
  const struct {
    int columns;
    const char* line;
  } cases[] = {
      {0, "[###############...............]  50%  Uploading new firmware code..."},
      {80, "[###############...............]  50%  Uploading new firmware code..."},
      {60, "[##########..........]  50%  Uploading new firmware code..."},
      {40, "[#####.....]  50%  Uploading new fir..."},
      {18, "[#####.....]  50%"},
      {17, " 50%  Uploadi..."},
      {9, " 50%  Up"},
      {3, " 5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(50, &status, c.columns), c.line) << c.columns;
  }
  // With no status the line is only the percentage, and at 12 columns it has no bar.
  EXPECT_EQ(ProgressLine(100, nullptr, 12), "100%");
}

TEST(TerminalViewTest, QuestionsAreAnsweredByYesTheUserOrCancel) {
  {
    Terminal t;
    // With --yes the question is printed and answered "OK (--yes)" without reading input.
    EXPECT_TRUE(TerminalView(t.Setup(false, false, true))
                    .Confirm({"Newer Firmware", "Sure?", NoticeKind::kQuestion}));
    EXPECT_EQ(t.out.str(), "Newer Firmware: Sure?\nOK (--yes)\n");
  }
  {
    Terminal t;
    // With no terminal and no --yes, the question is declined.
    EXPECT_FALSE(TerminalView(t.Setup(false, false, false))
                     .Confirm({"Newer Firmware", "Sure?", NoticeKind::kQuestion}));
  }
  {
    Terminal t;
    // A line of "OK" on the terminal confirms, even after an earlier line such as "maybe".
    t.in.str("maybe\nOK\n");
    EXPECT_TRUE(
        TerminalView(t.Setup(false, true, false)).Confirm({"Q", "Sure?", NoticeKind::kQuestion}));
  }
  {
    Terminal t;
    // An answer of "c" cancels.
    t.in.str("c\n");
    EXPECT_FALSE(
        TerminalView(t.Setup(false, true, false)).Confirm({"Q", "Sure?", NoticeKind::kQuestion}));
  }
}

// The data erase goes on only when --yes or the user on a terminal says so.
TEST(TerminalViewTest, TheDataEraseIsAskedOnATerminalAndNeedsYesWithoutOne) {
  // Only "y" on a terminal, or --yes, lets the erase go on. Enter or closed input stops it.
  // Without a terminal and without --yes, the erase is refused without reading input, and the
  // reason is printed.
  const struct {
    const char* name;
    bool inIsTerminal;
    bool yes;
    const char* typed;
    bool goesOn;
    const char* said;  // after the warning
  } cases[] = {
      {"--yes", false, true, "", true, ""},
      {"no terminal", false, false, "y\n", false,
       "Not going on: nothing was touched. Without a terminal to ask, --yes lets the update "
       "erase the data.\n"},
      {"answered y", true, false, "y\n", true, "Continue? [y/N] "},
      {"answered Enter", true, false, "\n", false, "Continue? [y/N] "},
      {"input closed", true, false, "", false, "Continue? [y/N] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.in.str(c.typed);
    EXPECT_EQ(TerminalView(t.Setup(false, c.inIsTerminal, c.yes))
                  .AcceptDataErase({"Data Erase Warning", "It erases.", NoticeKind::kWarning}),
              c.goesOn);
    EXPECT_EQ(t.out.str(), std::string("Data Erase Warning: It erases.\n") + c.said);
  }
}

}  // namespace
}  // namespace vorobsl::cli
