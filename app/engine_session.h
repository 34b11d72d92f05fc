// The engine objects every front end creates at start-up and releases at
// exit: the context the work runs in, the data folder, the log, the
// bootloader host, the instrument protocol and the port list's record. The
// window and the command line create them the same way, here.
#pragma once

#include <string>

#include "app/message.h"
#include "bootloader/voro_bsl_host.h"
#include "firmware/builtin_firmware.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "serial/engine_context.h"
#include "serial/voro_serial.h"

namespace vorobsl {

class EngineSession {
 public:
  // dataDir: the folder for the log and the settings file, made when missing;
  // empty for the user's data folder (host/data_folder.h). verboseLog: a
  // verbose log rather than errors only. firmware: the built-in image unless
  // a test hands in another. seams: the clock and port devices of the
  // session's context, the system's unless a test hands in others.
  EngineSession(const std::string& dataDir, bool verboseLog,
                const BuiltinFirmware& firmware = kBuiltinFirmware, const EngineSeams& seams = {});
  // Deletes the log file when nothing was written to it, as the window does at exit.
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // False when the bootloader host could not be built: the front end shows
  // ConstructionReport() and ends.
  bool Ready() const { return host.constructorError >= 0; }
  // The message about a host that could not be built, logged as it is made.
  Message ConstructionReport();

  // What the bootloader host's and the instrument link's ports have carried
  // so far (the port list's record never opens).
  LineTally Traffic() const;

  // What the session's work runs in, on whatever thread runs it; every
  // port record below holds it. Released in reverse: the port list's
  // record, the protocol, the host, the log, the context.
  EngineContext context;
  const std::string dataFolder;
  VoroLog log;
  VoroBSLHost host;
  Voro_protocol protocol;
  VoroSerial portRecord;  // handed to the port list; never opened
};

}  // namespace vorobsl
