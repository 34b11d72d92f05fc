/*
 * Builds the engine objects a front end needs in one go and tears them down at exit, deleting the
 * log when it stayed empty. The constructor's order matters: the data folder is fixed before the
 * log is named in it, and the log and context exist before the host, protocol and port record that
 * take them.
 */
#include "app/engine_session.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/data_files.h"
#include "app/messages.h"
#include "host/data_folder.h"

namespace vorobsl {

namespace {

// Absolute: the journal names the settings files it keeps, and a later run
// may be started from another folder.
std::string Folder(const std::string& dataDir) {
  if (dataDir.empty()) return DataFolder();
  MakeDataFolder(dataDir);
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(dataDir, error).lexically_normal();
  if (error) return dataDir;
  // lexically_normal keeps a trailing separator, so "data/" becomes an absolute path ending in a
  // separator with no filename; parent_path then drops that separator.
  if (!absolute.has_filename()) absolute = absolute.parent_path();  // "data/"
  return absolute.string();
}

}  // namespace

EngineSession::EngineSession(const std::string& dataDir, bool verboseLog,
                             const BuiltinFirmware& firmware, const EngineSeams& seams)
    : context(seams),
      dataFolder(Folder(dataDir)),
      log(ErrorsFileName(dataFolder).c_str(), verboseLog ? VoroLog::kVerbose : VoroLog::kErrors,
          false, context.clock),
      host(log, context, firmware),
      protocol(log, context),
      portRecord(log, context) {}

EngineSession::~EngineSession() {
  if (log.FileSize() == 0) std::remove(log.Path().c_str());
}

Message EngineSession::ConstructionReport() {
  log.Write(VoroLog::kErrors, "VoroBSL frmMain", "HostBSL class got an constructor error (%d)",
            host.constructorError);
  return ConstructionError(WindowCaption(), host.constructorError);
}

LineTally EngineSession::Traffic() const {
  LineTally total = host.port.tally;
  // Without a link, only the host port's counts are returned.
  if (protocol.link) {
    total.written += protocol.link->tally.written;
    total.read += protocol.link->tally.read;
  }
  return total;
}

}  // namespace vorobsl
