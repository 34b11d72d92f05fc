/*
 * Connects to and disconnects from a logger over the serial link. ConnectDevice checks the link
 * kind, sets the retry count from the link's configuration, opens the port at 9600 baud when no
 * link is open, stores the parameters and calls DeviceLogin. DeviceLogin brings the host to 9600
 * baud and identifies the logger through VerCommand. Connecting and disconnecting both clear the
 * learned settings and reset count through Forget, and a failed login closes the port and marks
 * the link not connected.
 */
#include "protocol/logger/connection.h"

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/identification.h"

namespace vorobsl {

namespace {

constexpr uint32_t kLinkBaud = 9600;
constexpr int8_t kBaudCode9600 = 2;

// Drops what was learned from the previous logger, so its model, version and capabilities do not
// carry over to the next connection.
void Forget(Solum_Protocol* link) {
  link->settings = LoggerSettings{};
  link->resetCount = 0;
}

}  // namespace

int ConnectDevice(Solum_Protocol* link, ConnectParams* params) {
  if (link == nullptr || params == nullptr) return kMissingArgument;
  if (!link->answerBuffer) return kOutOfMemory;
  // Runs before the kind is checked, so even a rejected request clears the settings of the logger
  // connected before.
  Forget(link);

  switch (params->kind) {
    case kLinkNotConnected:
      return kOutOfRange;
    case 4:  // kinds this system knows of but does not support
    case 20:
    case 40:
    case 100:
    case 110:
    case 120:
      return kUnsupportedKind;
    case kLinkSerial:
      link->tries = link->config.serialTries;
      break;
    case kLinkRadio:
      link->tries = link->config.radioTries;
      break;
    default:
      return kMissingArgument;
  }
  // A caller that left the code at 0 gets code 2, the 9600 baud code.
  if (params->baudCode == 0) params->baudCode = kBaudCode9600;

  // An open port is reused; only a link marked not connected is opened here.
  if (link->params.kind == kLinkNotConnected) {
    const int r = VSOpen(link, params->portName.c_str(), kLinkBaud);
    if (r < 0) return r;
  }
  link->params = *params;
  const int r = DeviceLogin(link, params->deviceName, &params->baudCode);
  // The port is closed even when an earlier connection opened it, because the link is then marked
  // not connected.
  if (r < 0) {
    VSClose(link);
    link->params.kind = kLinkNotConnected;
  }
  return r;
}

int DeviceLogin(Solum_Protocol* link, const char* deviceName, int8_t* baudCode) {
  if (link == nullptr || deviceName == nullptr || baudCode == nullptr) return kMissingArgument;
  const VoroLog& log = link->log;
  int r = kUnsupportedKind;  // logging in over a radio link is not something this system does
  if (link->params.kind != kLinkRadio) {
    // The host is set to 9600 baud before identifying; failing to do so is reported as
    // kNotListening, the same as silence.
    if (link->baud != kLinkBaud) {
      const int changed = VSHostBaud(link, kLinkBaud);
      if (changed < 0) {
        log.Write(VoroLog::kVerbose, link->name,
                  "DeviceLogin: host reports it can't change baud (error %d)", changed);
        return kNotListening;
      }
    }
    // noShow 1 identifies an older logger without reading its show listing.
    r = VerCommand(link, 1);
  }
  if (r > 0) {
    *baudCode = kBaudCode9600;
    log.Write(VoroLog::kVerbose, link->name,
              "DeviceLogin communicating with a device running %s at %u baud",
              link->settings.versionText, link->baud);
    return 1;
  }
  // Silence through all of VerCommand's passes becomes kNotListening.
  if (r == kNoAnswer) {
    log.Write(VoroLog::kVerbose, link->name,
              "DeviceLogin: nothing is listening over the serial port");
    return kNotListening;
  }
  log.Write(VoroLog::kVerbose, link->name, "DeviceLogin failed with error %d", r);
  return r;
}

int DisconnectDevice(Solum_Protocol* link) {
  // A version of 0 means identification never succeeded, and such a link is left open.
  if (link == nullptr || link->params.kind == kLinkNotConnected || link->settings.version == 0) {
    return 0;
  }
  Forget(link);
  VSClose(link);
  link->params.kind = kLinkNotConnected;
  link->log.Write(VoroLog::kVerbose, link->name, "DisconnectDevice successful");
  return 1;
}

}  // namespace vorobsl
