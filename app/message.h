// One message for the user: its title, its text and its kind, which picks the
// icon and the sound. Every front end shows it as it comes, so no front end
// types a title or a text of its own for what the engine reports.
#pragma once

#include <string>

namespace vorobsl {

enum class NoticeKind { kWarning = 0, kError = 1, kInformation = 2, kQuestion = 3, kPlain = 4 };

struct Message {
  std::string title;
  std::string text;
  NoticeKind kind = NoticeKind::kError;
};

}  // namespace vorobsl
