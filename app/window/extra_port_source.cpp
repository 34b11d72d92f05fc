#include "app/window/extra_port_source.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace vorobsl {

ExtraPortSource::ExtraPortSource(std::unique_ptr<PortSource> system, const std::string& extra)
    : system_(std::move(system)) {
  std::istringstream paths(extra);
  for (std::string path; std::getline(paths, path, ':');) {
    if (!path.empty()) extra_.push_back(path);
  }
}

int ExtraPortSource::List(std::vector<PortCandidate>* ports) {
  std::vector<PortCandidate> listed;
  const int r = system_->List(&listed);
  ports->clear();
  for (const std::string& path : extra_)
    ports->push_back({path, "", false});
  ports->insert(ports->end(), listed.begin(), listed.end());
  return r < 0 ? r : static_cast<int>(ports->size());
}

std::unique_ptr<PortSource> MakeWindowPortSource() {
  const char* extra = std::getenv(kExtraPortsVariable);
  return std::make_unique<ExtraPortSource>(MakeSystemPortSource(), extra != nullptr ? extra : "");
}

}  // namespace vorobsl
