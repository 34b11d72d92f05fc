// vorobsl: the command-line updater. It runs the same update sequence as the
// window, with a terminal for its status line, progress bar and messages.
#include <iostream>
#include <memory>
#include <string>

#include "cli/image_command.h"
#include "cli/info_command.h"
#include "cli/options.h"
#include "cli/ports_command.h"
#include "cli/terminal.h"
#include "cli/update_command.h"
#include "serial/port_source.h"

int main(int argc, char** argv) {
  using namespace vorobsl;
  using namespace vorobsl::cli;
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "vorobsl: " << error << "\n\n" << HelpText(options.command);
    return kUsageError;
  }
  if (options.help || options.command == Command::kNone) {
    std::cout << HelpText(options.command);
    return 0;
  }
  const std::unique_ptr<PortSource> ports = MakeSystemPortSource();
  switch (options.command) {
    case Command::kUpdate: {
      QuietKeys quietKeys;
      TerminalView::Setup terminal{&std::cout,         &std::cerr,        &std::cin,
                                   StdoutIsTerminal(), StdinIsTerminal(), options.yes};
      terminal.columns = TerminalColumns;
      terminal.quietKeys = &quietKeys;
      return RunUpdateCommand(options, terminal, *ports);
    }
    case Command::kPorts:
      return RunPorts(options, *ports, std::cout);
    case Command::kInfo:
      return RunInfo(options, *ports, std::cout, std::cerr);
    case Command::kImage:
      return RunImage(options, std::cout, std::cerr);
    case Command::kNone:
      break;
  }
  return 0;
}
