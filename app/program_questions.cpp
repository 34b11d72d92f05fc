/*
 * Scans the arguments in order and answers the first --help, -h or --version found, so "--version
 * --help" prints the version line.
 */
#include "app/program_questions.h"

namespace vorobsl {

std::optional<std::string> AnswerProgramQuestion(const std::vector<std::string>& arguments,
                                                 std::string_view program, std::string_view help,
                                                 std::string_view version) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return std::string(help);
    if (argument == "--version") {
      std::string text(program);
      // The version line is the program's name, a space and the version, and it ends in a newline;
      // help text is returned exactly as given.
      text += version.empty() ? std::string(" (no version record)") : " " + std::string(version);
      return text + "\n";
    }
  }
  return std::nullopt;
}

}  // namespace vorobsl
