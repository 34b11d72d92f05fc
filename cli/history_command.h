// vorobsl history: every update the data folder's journal knows, newest first.
#pragma once

#include <ostream>

#include "cli/options.h"

namespace vorobsl::cli {

// A table, comma-separated values (--csv) or one JSON document (--json) on
// out; journal files that cannot be read are named on err. Exit status 0.
int RunHistory(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace vorobsl::cli
