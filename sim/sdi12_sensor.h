// The Solum-TE sensor on the SDI-12 bus behind the comm device.
//
// The comm device relays what follows a '|' up to the '!' that ends an SDI-12
// command; the sensor answers commands addressed to it or to the wildcard '?',
// each reply ending in CR LF:
//   a!       address query        "0"
//   aI!      identification       "013HALVERN SOLUTE121TE4117": address, SDI-12
//                                 version 13, vendor (8), model (6), firmware
//                                 version (3), serial
//   aAb!     change address to b  "b" (b a digit or letter, else no reply)
//   aX4!     report calibration   "0 CAL ..." (firmware 1.21 and later; older
//                                 sensors reply with their address alone)
//   aX5text! set calibration      "0OK"
// Other commands, and commands for another address, get no reply.
#pragma once

#include <string>
#include <string_view>

#include "sim/sim_model.h"

namespace vorobsl::sim {

// The reply to one SDI-12 command (with its '!'); empty when the sensor stays
// silent. versionDigits is the sensor's firmware version, "121".
std::string SensorAnswer(SimSettings* settings, const std::string& versionDigits,
                         std::string_view command);

}  // namespace vorobsl::sim
