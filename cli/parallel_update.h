// vorobsl update with several ports: the instruments are updated side by side,
// one thread each with engine objects of its own, each line of output marked
// with its port, and a summary table at the end.
#pragma once

#include <functional>
#include <istream>
#include <ostream>

#include "cli/options.h"
#include "cli/terminal.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

// 0 when every instrument was updated, else 1 (3 when all were updated but
// some settings did not all come back). Questions are answered by --yes, or
// with Cancel: several at once cannot be asked. The data-erase warning is
// asked once for all, from in when it is a terminal (else --yes must say so).
// columns: the terminal's width for a live line per port; none when out is
// no terminal (a line per step then). json (null: none) receives one document
// for the run: every port's update document, as an update of one port gives
// it, and the exit status. quietKeys (null: none) are shown while the
// question is answered.
int RunParallelUpdate(const Options& options, PortSource& ports, std::ostream& out,
                      std::ostream& err, std::istream* in, bool inIsTerminal,
                      std::function<int()> columns, std::ostream* json = nullptr,
                      QuietKeys* quietKeys = nullptr);

}  // namespace vorobsl::cli
