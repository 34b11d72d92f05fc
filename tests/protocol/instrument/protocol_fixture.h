// A Voro_protocol on a scripted line, on a virtual clock, with its log
// captured and a folder for its settings files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protocol/instrument/voro_protocol.h"
#include "tests/support/fake_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {

using Script = std::vector<std::pair<std::string, std::string>>;  // command, answer

class ProtocolTest : public ::testing::Test {
 protected:
  ProtocolTest() : protocol_(capture_.Log(), context_) {}

  // Connects protocol to an instrument that identifies itself with
  // identification; the models that need it get their service login answered.
  void Connect(Voro_protocol& protocol, const std::string& identification) {
    line_.Expect("get -ver\r").Reply("\r" + identification + "\r>");
    if (identification.starts_with("HYGRL") || identification.starts_with("HM3")) {
      line_.Expect("login *4827\r").Reply("\rOK\r>");
    }
    InstrumentModel model{};
    ASSERT_EQ(protocol.VPConnect("COM3", 2, 3, &model), 1);
  }
  void Connect(const std::string& identification) { Connect(protocol_, identification); }

  void Play(const Script& script) {
    for (const auto& [command, answer] : script)
      line_.Expect(command).Reply(answer);
  }
  bool Logged(const std::string& message) const { return capture_.Has(kProtocolModule, message); }
  std::string SettingsPath() const { return dir_.File("Tz3k.settings.txt"); }

  testing::VirtualClock clock_;
  testing::FakeLine line_{clock_};
  EngineContext context_{line_.Seams()};
  testing::LogCapture capture_;
  testing::TempDir dir_;
  Voro_protocol protocol_;
};

}  // namespace vorobsl
