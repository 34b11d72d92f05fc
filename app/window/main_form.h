// MainForm: the main window's behaviour without a toolkit — start-up and
// exit, every handler, the state of every control and menu item, the texts.
//
// A binding (TfrmMain in app/qt, a Win32 window later) builds the controls
// from form_design.h, implements WindowToolkit and forwards: FormShow when the
// window first appears, Command for a button or menu item, cbCommPortDropDown
// and cbCommPortChange for the list, TimerFired, CloseQuery before any close
// and FormClose when the window closes. The update is the same Updater the
// command line runs, with this form as its view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/port_selector.h"
#include "app/update_request.h"
#include "app/update_view.h"
#include "app/window/program_version.h"
#include "app/window/settings_store.h"
#include "app/window/window_toolkit.h"
#include "firmware/builtin_firmware.h"

namespace vorobsl {

class EngineSession;
class PortSource;
class Updater;
class VoroLog;
struct VoroBSLHost;

// What start-up takes from the platform.
struct FormSetup {
  std::vector<std::string> arguments;  // after the program's name
  std::string dataFolder;              // empty: the user's data folder (DataFolder())
  PortSource* ports = nullptr;
  SettingsStore* settings = nullptr;
  ProgramVersionRecord version;
  const BuiltinFirmware* firmware = &kBuiltinFirmware;
};

// The window's own state, for bindings and tests to read.
struct FormState {
  bool repMode = false;      // "-rep" or "-factory"
  bool factoryMode = false;  // "-factory"
  bool findAllComms = false;
  bool verboseLog = false;
  bool replaceSerial = false;
  bool dontEraseData = false;
  bool updating = false;
  std::string dataFolder;
};

// The sound a notice of this kind plays before it is shown.
Sound NoticeSound(NoticeKind kind);

class MainForm final : public UpdateView {
 public:
  // The toolkit, ports and settings are not owned and outlive the form.
  MainForm(WindowToolkit* toolkit, FormSetup setup);
  ~MainForm() override;
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  // Window events.
  void FormShow();
  // True when the window may close; during an update it refuses, once per ask.
  bool CloseQuery();
  // Saves the settings and releases the engine; runs once, whenever the window closes.
  void FormClose();

  // A button or menu item was chosen; a timer fired.
  void Command(Control control);
  void TimerFired(Timer timer);

  // The handlers.
  void btnStartClick();
  void btnCloseClick();
  void timerStartTimer();
  void timerEraseWarnTimer();
  void timerConstructorErrorsTimer();
  void cbCommPortDropDown();
  void cbCommPortChange(int index);
  void ForceFindAllCommPorts1Click();
  void OpenFirmwareFile1Click();
  void UpdateFirmware1Click();
  void VerboseErrorFile1Click();
  void DontEraseData1Click();
  void PromptforSerialNumber1Click();
  void Help2Click();
  void About1Click();
  void Exit1Click();

  const FormState& State() const { return state_; }
  const PortSelector& Ports() const { return selector_; }
  // Null before FormShow and after FormClose.
  const Updater* Update() const;
  VoroLog* Log() const;
  const VoroBSLHost* Host() const;

  // The update's view: the status line, the bar and the messages of this window.
  void ShowStatus(const std::string& text) override;
  void HideStatus() override;
  void SetProgress(int position) override;
  void Pump() override;
  void Notice(const Message& message) override;
  bool Confirm(const Message& question) override;

 private:
  // ShowNotice: the sound of its kind, then the message.
  void ShowNotice(const Message& message);
  void ShowModelTexts();
  void ArmStart();
  // What the update takes from the window's controls and switches.
  UpdateRequest Request();
  void FinishUpdate(int result);
  const std::string& Model() const;

  WindowToolkit* toolkit_;
  FormSetup setup_;
  FormState state_;
  PortSelector selector_;
  // From FormShow to FormClose; the updater goes first.
  std::unique_ptr<EngineSession> session_;
  std::unique_ptr<Updater> updater_;
};

}  // namespace vorobsl
