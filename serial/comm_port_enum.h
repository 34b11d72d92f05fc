// CommPortEnum: the list of serial ports the user picks from.
//
// The list logic is kept apart from where ports come from (serial/port_source.h),
// so it runs the same against the system and against a scripted source in tests.
#pragma once

#include <cstdint>
#include <string>

#include "serial/port_device.h"
#include "serial/port_source.h"

namespace vorobsl {

struct VoroSerial;

// One entry of the caller's list. name holds any name VSOpen takes (a
// device, a path, a network port); displayName stays within 40 characters.
struct CommPortEntry {
  char name[kPortNameLimit];
  char displayName[41];
  uint8_t isUsb;
  uint8_t inUse;  // the port exists but another program holds it
};

// Fills list (capacity *count on entry, entries filled on return; the rest zeroed).
// Result: the number of ports the system source found (0 or more), -1 after a
// failure of the source (logged with record's name as module; the source's own
// code when there is no record), kMissingArgument without list or count,
// kOutOfRange for capacity 0. forceProbe adds ports that only answer a direct open.
int CommPortEnum(VoroSerial* record, CommPortEntry* list, int* count, bool forceProbe,
                 PortSource& source);
// How one port is shown in messages, as the list shows it (its display name
// when the source lists it, else the name as given), found without opening
// any port: probing every port to name one would open the user's other
// instruments' lines, and each open costs a search for its holders.
std::string CommPortDisplayName(const std::string& port, PortSource& source);
// The same against this machine's ports.
int CommPortEnum(VoroSerial* record, CommPortEntry* list, int* count, bool forceProbe);

}  // namespace vorobsl
