/*
 * Checks that AnswerProgramQuestion answers a help or version request found in the arguments, and
 * returns nothing for any other arguments, so the window opens.
 */
#include "app/program_questions.h"

#include <gtest/gtest.h>

namespace vorobsl {
namespace {

TEST(ProgramQuestionsTest, HelpAndVersionAreAnsweredAndAnythingElseOpensTheWindow) {
  struct Case {
    std::vector<std::string> arguments;
    const char* version;
    std::optional<std::string> answer;
  };
  // The expected answers show three rules: the first of help and version asked wins, an empty
  // version reads as having no record, and near spellings such as --Help or --version=1 are not
  // recognised.
  const Case cases[] = {
      {{}, "1.6", std::nullopt},
      {{"-rep", "-factory"}, "1.6", std::nullopt},
      {{"--help"}, "1.6", "HELP"},
      {{"-rep", "-h"}, "1.6", "HELP"},
      {{"--version"}, "1.6", "vorobsl-window 1.6\n"},
      {{"--version", "--help"}, "1.6", "vorobsl-window 1.6\n"},  // the first asked
      {{"--version"}, "", "vorobsl-window (no version record)\n"},
      // Exact, as the window's own switches are.
      {{"--Help", "-help", "-version", "--version=1"}, "1.6", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnswerProgramQuestion(c.arguments, "vorobsl-window", "HELP", c.version), c.answer)
        << ::testing::PrintToString(c.arguments);
}

}  // namespace
}  // namespace vorobsl
