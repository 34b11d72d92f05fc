// Every port the system has, with its adapter's identity, as `vorobsl ports`
// lists it and its JSON document (docs/vorobsl.schema.json) gives it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "serial/comm_port_enum.h"
#include "serial/port_source.h"

namespace vorobsl {

struct ListedPort {
  CommPortEntry entry;    // as the window's list would show it
  PortCandidate adapter;  // the source's own record of it; empty where it has none
  // What the system calls it, without its name in front; empty when it says nothing.
  std::string Description() const;
};

// The list the window would show (force: with the ports that only answer a
// direct open), however long; empty when the system lists none or fails.
std::vector<ListedPort> ListPorts(PortSource& source, bool force);

nlohmann::json PortsJson(const std::vector<ListedPort>& ports);

}  // namespace vorobsl
