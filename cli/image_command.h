// vorobsl image: what a firmware image holds.
#pragma once

#include <ostream>

#include "bootloader/voro_bsl_host.h"
#include "cli/options.h"

namespace vorobsl::cli {

// Describes the image host holds: title, model, version, length, sections, vectors.
void DescribeImage(const VoroBSLHost& host, std::ostream& out);

// Loads options.imageFile (when given) and describes it: 0, or 1 when the host
// or the file is not usable (the reason on err).
int RunImage(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace vorobsl::cli
