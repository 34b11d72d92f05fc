// vorobsl: the command-line updater. It runs the same update sequence as the
// window, with a terminal for its status line, progress bar and messages.
#include <iostream>
#include <string>

#include "cli/image_command.h"
#include "cli/options.h"
#include "cli/ports_command.h"
#include "serial/linux_port_source.h"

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
  switch (options.command) {
    case Command::kPorts: {
      LinuxPortSource source;
      return RunPorts(options, source, std::cout);
    }
    case Command::kImage:
      return RunImage(options, std::cout, std::cerr);
    default:
      std::cerr << "vorobsl: this command is not available yet\n";
      return kUsageError;
  }
}
