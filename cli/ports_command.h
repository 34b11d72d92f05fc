// vorobsl ports: the port list as the window shows it.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

// Prints one line a port (display name, USB, in use); exit status 0.
int RunPorts(const Options& options, PortSource& source, std::ostream& out);

}  // namespace vorobsl::cli
