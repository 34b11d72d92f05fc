// vorobsl update: the update sequence of the window, on a terminal.
#pragma once

#include <optional>
#include <ostream>

#include "app/update_json.h"
#include "app/update_request.h"
#include "app/updater.h"
#include "cli/options.h"
#include "cli/terminal_view.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

// The update the options ask for, of the instrument on port.
UpdateRequest RequestFor(const Options& options, const std::string& port,
                         const std::string& portText);

// 0 after a successful update, 1 after a failed one (its code on the last
// line), kSettingsNotRestored. json (null: none) receives the run's JSON
// document.
int RunUpdateCommand(const Options& options, const TerminalView::Setup& terminal, PortSource& ports,
                     std::ostream* json = nullptr);

}  // namespace vorobsl::cli
