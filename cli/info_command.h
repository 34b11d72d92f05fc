// vorobsl info: who is on the port, and whether the loaded image can update it.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "serial/engine_context.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

// Connects, identifies, reads the battery where the model has one, and
// disconnects; changes nothing. 0 when an instrument answered, 1 otherwise.
// seams: the system's clock and ports unless a test hands in others.
int RunInfo(const Options& options, PortSource& ports, std::ostream& out, std::ostream& err,
            const EngineSeams& seams = {});

}  // namespace vorobsl::cli
