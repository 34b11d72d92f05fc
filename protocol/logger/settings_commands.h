// The logger's settings commands: each reads (kReadFromLogger) or writes
// (kWriteToLogger) one setting through "get -x" / "set -x value".
//
// value points at the LoggerSettings field the command serves. A command the
// logger's capabilities lack returns kNotSupported at once: nothing is sent and
// nothing logged. Otherwise 1, or a negative code: kOutOfRange, kMissingArgument,
// kNotUnderstood (no confirmation, nothing to scan) or DeviceCommand's code.
#pragma once

#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// deviceName; value holds at least 9 bytes. A name CheckDeviceName refuses is
// not sent (its code is returned); an empty answer gives kEmptyName.
int NameCommand(Solum_Protocol* link, char* value, int mode);
// serialNumber; value holds at least 16 bytes. Only current firmware can set it.
int SNCommand(Solum_Protocol* link, char* value, int mode);
// measureInterval; a negative value (as signed) is refused.
int WakeCommand(Solum_Protocol* link, uint32_t* value, int mode);
// padcHz; older firmware below 1.65 stores -1 and gives kNotSupported.
int PADCCommand(Solum_Protocol* link, int32_t* value, int mode);
// ports, five bytes; numbers above 255 read as 255. Without the capability a
// read clears the five bytes.
int PortsCommand(Solum_Protocol* link, uint8_t* ports, int mode);
// The calibration table selected by 1 ("-adc30") or 2 ("-adc15"), five bytes
// in each array. A read with a 0, a value above 254 or a wrong check value
// stores what it read and gives kNotSupported.
int ADCcalCommand(Solum_Protocol* link, uint8_t* first, uint8_t* second, int selector, int mode);
// dataParameter.
int DataParameterCommand(Solum_Protocol* link, int32_t* value, int mode);
// buildInfo; value holds at least 17 bytes.
int VoroBuildCommand(Solum_Protocol* link, char* value, int mode);
// traits, read only (kCannotWrite). Asked of loggers that know "get -trait",
// fixed for a Relaymaster, otherwise derived from whether a radio answers:
// then 0 when the radio could not be asked.
int TraitCommand(Solum_Protocol* link, int32_t* traits, int mode);
// radioMode.
int RmodeCommand(Solum_Protocol* link, uint32_t* value, int mode);

}  // namespace vorobsl
