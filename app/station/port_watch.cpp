#include "app/station/port_watch.h"

#include <algorithm>
#include <filesystem>

namespace vorobsl {

namespace fs = std::filesystem;

std::vector<WatchedPort> PortsInFolder(const std::string& folder) {
  std::vector<WatchedPort> ports;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_symlink(error)) continue;
    // A link whose device is gone is an adapter on its way out.
    const fs::path device = fs::canonical(entry.path(), error);
    if (error) continue;
    ports.push_back({entry.path().string(), device.string()});
  }
  std::sort(ports.begin(), ports.end(),
            [](const WatchedPort& a, const WatchedPort& b) { return a.name < b.name; });
  return ports;
}

}  // namespace vorobsl
