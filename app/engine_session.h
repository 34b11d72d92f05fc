// The engine objects every front end creates at start-up and releases at
// exit: the data folder, the log, the bootloader host, the instrument protocol
// and the port list's record. The window and the command line create them
// the same way, here.
#pragma once

#include <string>

#include "app/message.h"
#include "bootloader/voro_bsl_host.h"
#include "firmware/builtin_firmware.h"
#include "host/clock.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "serial/port_device.h"
#include "serial/voro_serial.h"

namespace vorobsl {

class EngineSession {
 public:
  // dataDir: the folder for the log and the settings file, made when missing;
  // empty for the user's data folder (host/data_folder.h). verboseLog: a
  // verbose log rather than errors only. firmware: the built-in image unless
  // a test hands in another.
  EngineSession(const std::string& dataDir, bool verboseLog,
                const BuiltinFirmware& firmware = kBuiltinFirmware);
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

  // The clock and the port devices of the thread that made the session, put
  // in force on a thread that does the session's work (the window's update
  // runs on a thread of its own) for the life of the scope: whatever its
  // maker was given, the session's work finds, and no other session shares.
  class ThreadScope {
   public:
    explicit ThreadScope(const EngineSession& session);
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

   private:
    HostClock* clock_;
    PortDeviceFactory devices_;
  };

  // The making thread's own clock and port devices (none: the process's).
  HostClock* const threadClock;
  const PortDeviceFactory threadDevices;
  // Released in reverse: the port list's record, the protocol, the host, the log.
  const std::string dataFolder;
  VoroLog log;
  VoroBSLHost host;
  Voro_protocol protocol;
  VoroSerial portRecord;  // handed to the port list; never opened
};

}  // namespace vorobsl
