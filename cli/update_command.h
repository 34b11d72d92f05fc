// vorobsl update: the update sequence of the window, on a terminal.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "cli/terminal_view.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

// Exit status of an update whose firmware is in but whose settings did not all
// come back.
inline constexpr int kSettingsNotRestored = 3;

// 0 after a successful update, 1 after a failed one (its code on the last
// line), kSettingsNotRestored. json (null: none) receives the run's JSON
// document.
int RunUpdateCommand(const Options& options, const TerminalView::Setup& terminal, PortSource& ports,
                     std::ostream* json = nullptr);

}  // namespace vorobsl::cli
