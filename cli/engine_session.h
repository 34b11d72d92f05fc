// What the window builds at start-up and releases at exit, for one command:
// the data folder, the log, the instrument protocol and the bootloader host.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "bootloader/voro_bsl_host.h"
#include "cli/options.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

class EngineSession {
 public:
  explicit EngineSession(const Options& options);
  // Deletes the log file when nothing was written to it, as the window does at exit.
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // False when the bootloader host could not be built; the message went to err
  // and to the log.
  bool Ready(std::ostream& err);

  // How the port is shown in messages: its display name when the system lists
  // it, else the name as given.
  static std::string PortText(const std::string& port, PortSource& source);

  std::string dataFolder;
  VoroLog log;
  Voro_protocol protocol;
  VoroBSLHost host;
  std::string caption;  // the window's, from the image the program was built with
};

}  // namespace vorobsl::cli
