// Ports as a test says the system has them: (name, friendly name, USB) in the
// system's order, and what opening each gives (absent when not mentioned).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "serial/port_source.h"

namespace vorobsl::testing {

class ScriptedPortSource final : public PortSource {
 public:
  int List(std::vector<PortCandidate>* ports) override {
    *ports = listed;
    return listResult >= 0 ? static_cast<int>(listed.size()) : listResult;
  }
  int Probe(const std::string& name) override {
    const auto it = opens.find(name);
    return it != opens.end() ? it->second : kPortNotFound;
  }
  std::vector<std::string> ProbeNames() override {
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i)
      names.push_back("ttyS" + std::to_string(i));
    return names;
  }

  // Lists a free port.
  void Add(const std::string& name, const std::string& friendly = "", bool usb = false) {
    listed.push_back({name, friendly, usb});
    opens[name] = 1;
  }

  std::vector<PortCandidate> listed;
  std::map<std::string, int> opens;
  int listResult = 0;
};

}  // namespace vorobsl::testing
