// A link on a scripted line, on a virtual clock, with its log captured.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "protocol/logger/solum_protocol.h"
#include "tests/support/fake_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() : link_(capture_.Log(), context_) {}

  // The port open at 9600 baud, as after a connect.
  void OpenPort() { ASSERT_EQ(VSOpen(&link_, "COM3", 9600), 1); }

  // The link as identification leaves it, without the traffic.
  void Identified(int model, int version, uint32_t capabilities, bool newFirmware = true) {
    link_.settings.model = static_cast<int8_t>(model);
    link_.settings.version = version;
    link_.settings.capabilities = capabilities;
    link_.settings.newFirmware = newFirmware ? 1 : 0;
  }

  bool Logged(const std::string& message) const { return capture_.Has("COM3", message); }

  testing::VirtualClock clock_;
  testing::FakeLine line_{clock_};
  EngineContext context_{line_.Seams()};
  testing::LogCapture capture_;
  Solum_Protocol link_;
};

}  // namespace vorobsl
