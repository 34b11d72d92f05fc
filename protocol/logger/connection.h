// Opening and closing the conversation with a logger.
//
// On the serial cable there is no login or logout command: a logger counts as
// logged in once it answers "get -ver", and closing the port ends the link.
#pragma once

#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Opens params->portName at 9600 baud (unless the link is connected already),
// copies params into the link and logs in. params->baudCode becomes 2. 1;
// kMissingArgument (also for an unknown kind); kOutOfRange for kind 0;
// kUnsupportedKind; kOutOfMemory when the link has no buffers; VSOpen's code;
// or DeviceLogin's, with the port closed again.
int ConnectDevice(Solum_Protocol* link, ConnectParams* params);

// Identifies the logger on the open port; baudCode receives 2. 1; kNotListening
// when nothing answers or the host cannot set 9600 baud; kUnsupportedKind on a
// radio link; kMissingArgument; or VerCommand's code.
int DeviceLogin(Solum_Protocol* link, const char* deviceName, int8_t* baudCode);

// Forgets the logger and closes the port: 1, or 0 when the link is not
// connected or never learned a firmware version (the port is then left alone).
int DisconnectDevice(Solum_Protocol* link);

}  // namespace vorobsl
