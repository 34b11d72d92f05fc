// Ports the system does not list, offered first: a simulated instrument's
// pseudo-terminal, named by whoever starts the window (scripts/run.sh
// --window), or a device server's network port. Everything else comes from the system's source
// unchanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "serial/port_source.h"

namespace vorobsl {

inline constexpr const char* kExtraPortsVariable = "VOROBSL_EXTRA_PORTS";

class ExtraPortSource final : public PortSource {
 public:
  // extra: paths and network ports (socket://HOST:PORT, rfc2217://HOST:PORT)
  // separated by ':' (empty: none).
  ExtraPortSource(std::unique_ptr<PortSource> system, const std::string& extra);

  int List(std::vector<PortCandidate>* ports) override;
  // A network port is free as far as the list can tell; the rest are probed.
  int Probe(const std::string& name) override;
  std::vector<std::string> ProbeNames() override { return system_->ProbeNames(); }

 private:
  std::unique_ptr<PortSource> system_;
  std::vector<std::string> extra_;
};

// What a window offers: this machine's ports, after those kExtraPortsVariable names.
std::unique_ptr<PortSource> MakeWindowPortSource();

}  // namespace vorobsl
