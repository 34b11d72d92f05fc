// vorobsl: the command-line updater. It runs the same update sequence as the
// window, with a terminal for its status line, progress bar and messages.
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/station/port_watch.h"
#include "cli/history_command.h"
#include "cli/image_command.h"
#include "cli/info_command.h"
#include "cli/options.h"
#include "cli/parallel_update.h"
#include "cli/ports_command.h"
#include "cli/station_command.h"
#include "cli/terminal.h"
#include "cli/update_command.h"
#include "host/running_mark.h"
#include "serial/port_source.h"

int main(int argc, char** argv) {
  using namespace vorobsl;
  using namespace vorobsl::cli;
  const RunningMark running;  // an installer waits for it to end
  Options options;
  // A returned status ends the run here: help, version or a usage error.
  if (const std::optional<int> status = ParseOptions(argc, argv, &options, std::cout, std::cerr)) {
    return *status;
  }
  const std::unique_ptr<PortSource> ports = MakeSystemPortSource();
  switch (options.command) {
    case Command::kUpdate: {
      // With --json, stdout holds the document alone: the progress goes to stderr.
      const Stream shown = options.json ? Stream::kErr : Stream::kOut;
      std::ostream* const json = options.json ? &std::cout : nullptr;
      // More than one port goes to the parallel updater; columns stays empty when the shown stream
      // is not a terminal, so no width is asked for.
      if (options.ports.size() > 1) {
        std::function<int()> columns;
        if (IsTerminal(shown)) columns = [shown] { return TerminalColumns(shown); };
        QuietKeys quietKeys;
        return RunParallelUpdate(options, *ports, options.json ? std::cerr : std::cout, std::cerr,
                                 &std::cin, IsTerminal(Stream::kIn), columns, json, &quietKeys);
      }
      // With one port, the terminal view gets the shown stream, stderr, stdin, whether each is a
      // terminal, and --yes.
      QuietKeys quietKeys;
      TerminalView::Setup terminal{options.json ? &std::cerr : &std::cout,
                                   &std::cerr,
                                   &std::cin,
                                   IsTerminal(shown),
                                   IsTerminal(Stream::kIn),
                                   options.yes};
      // Unlike the parallel path, the width function is set even when the stream is not a
      // terminal.
      terminal.columns = [shown] { return TerminalColumns(shown); };
      terminal.quietKeys = &quietKeys;
      return RunUpdateCommand(options, terminal, *ports, json);
    }
    case Command::kStation: {
      const std::unique_ptr<PortWatch> watch = MakeSystemPortWatch(options.watch);
      std::function<int()> columns;
      // The station has no --json, so its view always goes to stdout.
      if (IsTerminal(Stream::kOut)) columns = [] { return TerminalColumns(Stream::kOut); };
      QuietKeys quietKeys;
      return RunStation(options, *watch, *ports, std::cout, std::cerr, &std::cin,
                        IsTerminal(Stream::kIn), columns, &quietKeys);
    }
    case Command::kHistory:
      if (options.csv) WriteAsIs(Stream::kOut);  // the CSV's own CR LF
      return RunHistory(options, std::cout, std::cerr);
    case Command::kPorts:
      return RunPorts(options, *ports, std::cout);
    case Command::kInfo:
      return RunInfo(options, *ports, std::cout, std::cerr);
    case Command::kImage:
      return RunImage(options, std::cout, std::cerr);
    // ParseOptions sets one of the six commands whenever it returns no status, so this case ends
    // with 0 without running anything.
    case Command::kNone:
      break;
  }
  return 0;
}
