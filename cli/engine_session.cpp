/*
 * Builds, in member order, the data folder, the log in it, the protocol and the bootloader host
 * that one command works with. It also reports a host that failed to build. The order matters: the
 * log's file name comes from dataFolder, and the protocol and the host both take the log's
 * address.
 */
#include "cli/engine_session.h"

#include <cstdio>

#include "app/data_files.h"
#include "app/port_selector.h"
#include "app/startup_messages.h"
#include "host/data_folder.h"

namespace vorobsl::cli {

namespace {

std::string Folder(const Options& options) {
  // With no --data-dir, the default folder is used as is; a given folder goes through
  // MakeDataFolder first.
  if (options.dataDir.empty()) return DataFolder();
  MakeDataFolder(options.dataDir);
  return options.dataDir;
}

}  // namespace

EngineSession::EngineSession(const Options& options)
    : dataFolder(Folder(options)),
      log(ErrorsFileName(dataFolder).c_str(),
          options.verbose ? VoroLog::kVerbose : VoroLog::kErrors, false),
      protocol(&log),
      host(&log),
      caption(WindowCaption()) {}

EngineSession::~EngineSession() {
  if (log.FileSize() == 0) std::remove(log.Path().c_str());
}

bool EngineSession::Ready(std::ostream& err) {
  // Any value of zero or above counts as ready.
  if (host.constructorError >= 0) return true;
  err << "Application Launch Error: " << ConstructorErrorText(caption, host.constructorError)
      << "\n";
  log.Write(VoroLog::kErrors, "VoroBSL frmMain", "HostBSL class got an constructor error (%d)",
            host.constructorError);
  return false;
}

std::string EngineSession::PortText(const std::string& port, PortSource& source) {
  PortSelector selector;
  PortSelectorDropDown(&selector, nullptr, source);
  // Exact match on the name; the first matching row wins.
  for (int i = 0; i < selector.count; ++i) {
    if (port == selector.portTable[i].name) return selector.portTable[i].displayName;
  }
  return port;
}

}  // namespace vorobsl::cli
