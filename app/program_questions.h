// The questions a window program answers without opening its window: --help
// and --version print and end, before any toolkit starts, so they also work
// without a display (help2man, a script, a terminal over ssh).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorobsl {

// What to print for the first of --help and --version among the arguments
// (after the program's name), or nothing when neither was asked: the window
// opens. `version` empty: "<program> (no version record)".
std::optional<std::string> AnswerProgramQuestion(const std::vector<std::string>& arguments,
                                                 std::string_view program, std::string_view help,
                                                 std::string_view version);

}  // namespace vorobsl
