// CommPortEnum: the list of serial ports the user picks from.
//
// The list logic is kept apart from where ports come from, so it runs the same
// against the system (sysfs here) and against a scripted source in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorobsl {

struct VoroSerial;

// One entry of the caller's list. name is wide enough for Linux device names
// ("ttyUSB0", "ttyACM12"); displayName stays within 40 characters.
struct CommPortEntry {
  char name[32];
  char displayName[41];
  uint8_t isUsb;
  uint8_t inUse;  // the port exists but another program holds it
};

struct PortCandidate {
  std::string name;          // as VSOpen takes it, e.g. "ttyUSB0"
  std::string friendlyName;  // e.g. "FTDI FT232R USB UART"; empty when the system has none
  bool isUsb = false;
};

class PortSource {
 public:
  virtual ~PortSource() = default;
  // The serial ports the system knows, in its order: how many, or a negative code.
  virtual int List(std::vector<PortCandidate>* ports) = 0;
  // Opens the port for exclusive use and closes it at once: 1 free, kPortInUse
  // held elsewhere, kPortNoPermission, any other negative code when absent.
  virtual int Probe(const std::string& name) = 0;
  // What forced probing tries, in order.
  virtual std::vector<std::string> ProbeNames() = 0;
};

// Fills list (capacity *count on entry, entries filled on return; the rest zeroed).
// Result: the number of ports the system source found (0 or more), -1 after a
// failure of the source (logged with record's name as module), kMissingArgument
// without list or count, kOutOfRange for capacity 0. forceProbe adds ports that
// only answer a direct open.
int CommPortEnum(VoroSerial* record, CommPortEntry* list, int* count, bool forceProbe,
                 PortSource& source);
// The same against this machine's ports.
int CommPortEnum(VoroSerial* record, CommPortEntry* list, int* count, bool forceProbe);

}  // namespace vorobsl
