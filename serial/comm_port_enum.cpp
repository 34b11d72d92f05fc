#include "serial/comm_port_enum.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "serial/voro_serial.h"

namespace vorobsl {

namespace {

void CopyText(char* destination, size_t size, const std::string& source) {
  std::snprintf(destination, size, "%s", source.c_str());
}

bool Listed(const CommPortEntry* list, int filled, const std::string& name) {
  for (int i = 0; i < filled; ++i) {
    if (name == list[i].name) return true;
  }
  return false;
}

std::string DisplayName(const PortCandidate& port) {
  return port.friendlyName.empty() ? port.name : port.name + " " + port.friendlyName;
}

void Add(CommPortEntry* entry, const std::string& name, const std::string& displayName, bool isUsb,
         bool inUse) {
  CopyText(entry->name, sizeof entry->name, name);
  CopyText(entry->displayName, sizeof entry->displayName, displayName);
  entry->isUsb = isUsb ? 1 : 0;
  entry->inUse = inUse ? 1 : 0;
}

// Present means the open worked, or failed only because someone holds the port
// or we may not use it (the user still needs to see it to be told why).
bool Present(int probe) {
  return probe > 0 || probe == kPortInUse || probe == kPortNoPermission;
}

}  // namespace

int CommPortEnum(VoroSerial* record, CommPortEntry* list, int* count, bool forceProbe,
                 PortSource& source) {
  if (list == nullptr || count == nullptr) return kMissingArgument;
  const int capacity = *count;
  if (capacity <= 0) return kOutOfRange;
  std::memset(list, 0, sizeof(CommPortEntry) * static_cast<size_t>(capacity));

  std::vector<PortCandidate> candidates;
  const int listed = source.List(&candidates);
  int filled = 0;
  for (const PortCandidate& port : candidates) {
    if (filled == capacity) break;
    // A cut name would open another port or none: leave such a port out.
    if (port.name.size() >= sizeof list->name || Listed(list, filled, port.name)) continue;
    const int probe = source.Probe(port.name);
    if (!Present(probe)) continue;
    Add(&list[filled++], port.name, DisplayName(port), port.isUsb, probe == kPortInUse);
  }

  const int found = listed < 0 ? listed : filled;

  if (forceProbe) {
    std::vector<std::pair<std::string, int>> answered;
    for (const std::string& name : source.ProbeNames()) {
      const int probe = source.Probe(name);
      if (Present(probe)) answered.emplace_back(name, probe);
    }
    // Only when probing found more ports than the system listed: the system
    // list is trusted otherwise, even when the names differ.
    if (static_cast<int>(answered.size()) > filled) {
      for (const auto& [name, probe] : answered) {
        if (filled == capacity) break;
        if (Listed(list, filled, name)) continue;
        Add(&list[filled++], name, name + " Comm Port (UKN)", true, probe == kPortInUse);
      }
    }
  }
  *count = filled;

  if (found < 0) {
    if (record == nullptr) return found;
    record->log.Write(VoroLog::kErrors, record->name,
                      "CommPortEnum failed with MSWin error: \"%d\"", -found);
    return -1;
  }
  return found;
}

std::string CommPortDisplayName(const std::string& port, PortSource& source) {
  std::vector<PortCandidate> candidates;
  if (source.List(&candidates) < 0) return port;
  for (const PortCandidate& candidate : candidates) {
    if (candidate.name == port) {
      CommPortEntry entry{};
      Add(&entry, port, DisplayName(candidate), false, false);
      return entry.displayName;
    }
  }
  return port;
}

int CommPortEnum(VoroSerial* record, CommPortEntry* list, int* count, bool forceProbe) {
  const std::unique_ptr<PortSource> source = MakeSystemPortSource();
  return CommPortEnum(record, list, count, forceProbe, *source);
}

}  // namespace vorobsl
