// What the tests of a binding's station window (Qt's or Win32's
// StationWindow) share: the window with its modal boxes answered by the test
// (notices recorded, questions recorded and answered OK), and the bench it
// runs on.
#pragma once

#include <vector>

#include "app/message.h"
#include "app/station/station_form.h"
#include "tests/app/station/station_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::testing {

template <typename Window>
class ScriptedStationWindow final : public Window {
 public:
  using Window::Window;

  void Notice(const Message& message) override { notices.push_back(message); }
  bool Confirm(const Message& question) override {
    notices.push_back(question);
    return true;
  }

  std::vector<Message> notices;
};

// A data folder, the ports, updates that show "Uploading..." at 57 % and are
// held until released, and the watch the window makes while the station runs.
class StationWindowBench {
 protected:
  StationFormSetup WindowSetup() {
    return ScriptedStationSetup(dir_.Path().string(), &ports_, &watch_, &updates_,
                                "Uploading new firmware code...", 57);
  }

  TempDir dir_;
  ScriptedPortSource ports_;
  Bench updates_;
  ScriptedWatch* watch_ = nullptr;  // the window's, while the station runs
};

}  // namespace vorobsl::testing
