// A binding's window (Qt's or Win32's TfrmMain) with its dialogs answered by
// the test: questions are answered OK and the file dialog is cancelled, all
// recorded; notices are recorded, and shown as the window shows them when the
// test closes them itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/window/form_design.h"
#include "app/window/main_form.h"

namespace vorobsl::testing {

// What the bindings' tests start a window with.
inline FormSetup WindowSetup(std::vector<std::string> arguments, const std::string& dataFolder,
                             PortSource* ports, SettingsStore* settings,
                             const EngineSeams& engine) {
  FormSetup setup;
  setup.engine = engine;
  setup.arguments = std::move(arguments);
  setup.dataFolder = dataFolder;
  setup.ports = ports;
  setup.settings = settings;
  setup.version = {true, "1.6.0.24"};
  return setup;
}

template <typename Window>
class ScriptedWindow final : public Window {
 public:
  using Window::Window;

  void Notice(const Message& message) override {
    notices.push_back(message);
    if (realNotices) Window::Notice(message);
  }
  bool Confirm(const Message& question) override {
    notices.push_back(question);
    return true;
  }
  void Alert(const Message& message) override { alerts.push_back(message); }
  std::optional<std::string> ChooseFile(const FileDialogDesign&) override {
    ++fileDialogs;
    return std::nullopt;
  }

  std::vector<Message> notices;
  std::vector<Message> alerts;
  bool realNotices = false;
  int fileDialogs = 0;
};

}  // namespace vorobsl::testing
