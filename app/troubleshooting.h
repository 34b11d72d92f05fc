// The troubleshooting table: one row per message a failed update can end in,
// with the codes it ends with, the exit status, the cause and what to do.
// The messages are made by the functions every front end shows them with, so
// the table says what the user sees; docs/troubleshooting.md and the man
// page's DIAGNOSTICS section are generated from it.
#pragma once

#include <string>
#include <vector>

#include "app/message.h"

namespace vorobsl {

struct TroubleRow {
  const char* id;          // names the row in the tests that make it happen
  std::vector<int> codes;  // what `result` and the last line name
  int exitStatus;          // the command line's
  // The title and the text's first paragraph on one line; "…" stands for
  // what differs from run to run (a port, a file, a version, a list).
  Message shown;
  std::string cause;
  std::string remedy;
};

const std::vector<TroubleRow>& TroubleshootingRows();

// A message as the table shows it: its title, and its text's first paragraph
// on one line.
Message ShownAsInTable(const Message& message);

// docs/troubleshooting.md: the table for web readers.
std::string TroubleshootingMarkdown();
// The DIAGNOSTICS section of vorobsl(1), as help2man includes it.
std::string TroubleshootingManSection();
// The rows for the tests: a JSON array of {id, codes, exitStatus, title, text}.
std::string TroubleshootingJson();

}  // namespace vorobsl
