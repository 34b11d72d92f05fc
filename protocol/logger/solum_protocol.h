// Solum_Protocol: the conversation with one data logger over one comm port.
//
// The record begins with the port's VoroSerial, so the serial operations work
// on it directly. The connection operations fill it, the settings commands read
// and write its LoggerSettings, and every exchange goes through DeviceCommand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/logger/logger_settings.h"
#include "serial/voro_serial.h"

namespace vorobsl {

class VoroLog;

// Link kinds (ConnectParams::kind); 0 in the link means "not connected".
inline constexpr uint8_t kLinkNotConnected = 0;
inline constexpr uint8_t kLinkSerial = 10;
inline constexpr uint8_t kLinkRadio = 30;  // accepted by the kind check, never logged in to

inline constexpr uint32_t kDefaultSerialTries = 3;
inline constexpr uint32_t kDefaultRadioTries = 5;
inline constexpr uint32_t kMaximumTries = 12;
inline constexpr uint32_t kMaximumExtraWaitMs = 30000;

inline constexpr size_t kAnswerBufferSize = kReadBufferSize + 1;  // room for the terminating NUL

struct LinkConfig {
  uint8_t keepPortOpen;  // always 0 here: disconnecting closes the port
  uint32_t serialTries;  // attempts per command on a serial link; 0 means 3, at most 12
  uint32_t radioTries;   // attempts per command on a radio link; 0 means 5, at most 12
  uint8_t hookFlag;
  int8_t traceMode;      // 0..3
  uint32_t extraWaitMs;  // added to every wait of DeviceCommand, at most 30000
};

// A connection request; copied whole into the link on connect.
struct ConnectParams {
  // Any port VSOpen takes: "ttyUSB0", /dev/pts/3, a /dev/serial/by-id/...
  // link of any length, COM5, rfc2217://host:port.
  std::string portName;
  uint8_t kind;        // kLinkSerial, ...
  int8_t baudCode;     // 0 means 2, which is 9600 baud (the only rate used)
  char deviceName[9];  // for a radio login; empty on a serial cable
  int32_t radioChannel;
  int32_t radioSubChannel;
  uint8_t radioParamsGiven;
};

struct Solum_Protocol : VoroSerial {
  // status is 1, or kOutOfMemory when a buffer could not be allocated; the
  // owner reads it. The head's log is the link's log; context is the port's.
  Solum_Protocol(const VoroLog& linkLog, EngineContext& linkContext);
  // Disconnects a connected link, which closes its port.
  ~Solum_Protocol();

  int32_t status = 1;
  LinkConfig config{};
  LoggerSettings settings{};             // cleared on every connect and disconnect
  ConnectParams params{};                // params.kind is the connected state
  uint32_t tries = kDefaultSerialTries;  // attempts of every DeviceCommand
  int32_t resetCount = 0;                // from an older logger's "show" listing
  std::unique_ptr<char[]> answerBuffer;  // kAnswerBufferSize bytes, always NUL-terminated
};

// Mode 0 copies the link's configuration into config; any other mode checks
// and applies config (0 tries become the defaults, written back into config).
// 1, kMissingArgument, or kOutOfRange with the link unchanged.
int ConfigureLink(Solum_Protocol* link, LinkConfig* config, int mode);

}  // namespace vorobsl
