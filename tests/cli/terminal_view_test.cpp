#include "cli/terminal_view.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorobsl::cli {
namespace {

struct Terminal {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  TerminalView::Setup Setup(bool outTty, bool inTty, bool yes) {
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
  EXPECT_NE(shown.find("\r[..............................]   0%  Uploading"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\r[###############...............]  50%  Uploading new firmware code..."),
            std::string::npos);
  EXPECT_NE(shown.find("\x1b[K\nInfo: done\n"), std::string::npos);
}

TEST(TerminalViewTest, QuestionsAreAnsweredByYesTheUserOrCancel) {
  {
    Terminal t;
    EXPECT_TRUE(TerminalView(t.Setup(false, false, true))
                    .Confirm({"Newer Firmware", "Sure?", NoticeKind::kQuestion}));
    EXPECT_EQ(t.out.str(), "Newer Firmware: Sure?\nOK (--yes)\n");
  }
  {
    Terminal t;
    EXPECT_FALSE(TerminalView(t.Setup(false, false, false))
                     .Confirm({"Newer Firmware", "Sure?", NoticeKind::kQuestion}));
  }
  {
    Terminal t;
    t.in.str("maybe\nOK\n");
    EXPECT_TRUE(
        TerminalView(t.Setup(false, true, false)).Confirm({"Q", "Sure?", NoticeKind::kQuestion}));
  }
  {
    Terminal t;
    t.in.str("c\n");
    EXPECT_FALSE(
        TerminalView(t.Setup(false, true, false)).Confirm({"Q", "Sure?", NoticeKind::kQuestion}));
  }
}

}  // namespace
}  // namespace vorobsl::cli
