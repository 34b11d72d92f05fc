// vorobsl station: instruments plugged in one after another, each updated as
// it appears, side by side; a live line per port, the report, a summary.
#pragma once

#include <functional>
#include <istream>
#include <ostream>

#include "app/station/port_watch.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

// 0 when no instrument failed, 1 when one did (or the station could not
// start), kSettingsNotRestored when none failed but some settings did not all
// come back. The data-erase warning is asked once, from in when it is a
// terminal (else --yes must say so). columns: the terminal's width for a live
// line per port; none when out is no terminal (a line per step then).
// quietKeys (null: none) are shown while the question is answered.
int RunStation(const Options& options, PortWatch& watch, PortSource& ports, std::ostream& out,
               std::ostream& err, std::istream* in, bool inIsTerminal, std::function<int()> columns,
               QuietKeys* quietKeys = nullptr);

}  // namespace vorobsl::cli
