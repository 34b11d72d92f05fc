#include "app/window/extra_port_source.h"

#include <cstdlib>
#include <sstream>
#include <utility>

#include "serial/network_port.h"

namespace vorobsl {

namespace {

// The names in a ':'-separated list, where a network port's name keeps the
// colons of its own ("rfc2217://[::1]:7000").
std::vector<std::string> SplitPortList(const std::string& text) {
  std::vector<std::string> pieces;
  std::istringstream list(text);
  for (std::string piece; std::getline(list, piece, ':');)
    pieces.push_back(piece);
  std::vector<std::string> names;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string name = pieces[i];
    if (i + 1 < pieces.size() && IsNetworkPortName(name + ":" + pieces[i + 1])) {
      // The host, up to the bracket that closes an IPv6 address, then the port.
      const bool bracketed = pieces[i + 1].rfind("//[", 0) == 0;
      do {
        name += ":" + pieces[++i];
      } while (bracketed && name.find(']') == std::string::npos && i + 1 < pieces.size());
      if (i + 1 < pieces.size()) name += ":" + pieces[++i];
    }
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

ExtraPortSource::ExtraPortSource(std::unique_ptr<PortSource> system, const std::string& extra)
    : system_(std::move(system)), extra_(SplitPortList(extra)) {}

int ExtraPortSource::Probe(const std::string& name) {
  // A network port is listed as named: connecting to it on every opening of
  // the list could keep the window waiting on a far host.
  return IsNetworkPortName(name) ? 1 : system_->Probe(name);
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
