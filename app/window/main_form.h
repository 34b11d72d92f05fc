// MainForm: the main window's behaviour without a toolkit — start-up and
// exit, every handler, the state of every control and menu item, the texts.
//
// A binding (TfrmMain in app/qt and in app/win32) builds the controls from
// form_design.h, implements WindowToolkit and forwards: FormShow when the
// window first appears, Command for a button or menu item, cbCommPortDropDown,
// cbCommPortChange and cbCommPortEdit for the port box (a pick from its list,
// a name typed into it), TimerFired, CloseQuery before any close
// and FormClose when the window closes. The update is the same Updater the
// command line runs, on a thread of its own (UpdateThread): the window never
// waits for the instrument, and only a question makes the update wait.
//
// The window shows one box at a time: a box asked for while another is open
// (a message of the update, a question, or a timer's) opens when it closes,
// and a timer that comes due meanwhile fires then.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/port_selector.h"
#include "app/update_request.h"
#include "app/update_thread.h"
#include "app/window/program_version.h"
#include "app/window/settings_store.h"
#include "app/window/window_toolkit.h"
#include "firmware/builtin_firmware.h"
#include "serial/engine_context.h"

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
  EngineSeams engine;  // the system's clock and ports unless a test hands in others
};

// The window's own state, for bindings and tests to read.
struct FormState {
  bool repMode = false;        // "-rep" or "-factory"
  bool factoryMode = false;    // "-factory"
  bool requireSigned = false;  // "-require-signed": a firmware file without a signature is refused
  bool findAllComms = false;
  bool verboseLog = false;
  bool replaceSerial = false;
  bool dontEraseData = false;
  bool startEnabled = true;    // Start and Update Firmware alike
  bool updating = false;       // from Start until the window is reset
  bool updateRunning = false;  // from Start until the update's thread says it has ended
  std::string dataFolder;
};

// The sound a notice of this kind plays before it is shown.
Sound NoticeSound(NoticeKind kind);

class MainForm final : private UpdateReceiver {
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
  void cbCommPortEdit(const std::string& text);  // what the box holds, as typed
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
  // Null before FormShow and after FormClose. The update's state is the
  // update thread's while it runs: read it once UpdateFinished is heard.
  const Updater* Update() const;
  VoroLog* Log() const;
  const VoroBSLHost* Host() const;

 private:
  // What the update shows, heard on the window's thread.
  void ShowStatus(const std::string& text) override;
  void HideStatus() override;
  void SetProgress(int position) override;
  void Notice(const Message& message) override;
  void Ask(const Message& question, std::function<void(bool)> reply) override;
  void UpdateFinished(int result) override;

  // What the box open now says; some close themselves once untrue.
  enum class BoxKind { kOther, kDontQuit, kEraseWarning };
  // Runs show, which opens a box and returns when it is closed, or queues it
  // behind the box that is open.
  void Box(std::function<void()> show, BoxKind kind = BoxKind::kOther);
  // Runs task now, or once the boxes open and waiting are closed.
  void AfterBoxes(std::function<void()> task);
  // The window as it was before Start, the update's thread done.
  void Reset(int result);
  // What waited for a box, in order, until one opens again.
  void RunWaiting();
  // ShowNotice: the sound of its kind, then the message, in a box of its own turn.
  void ShowNotice(const Message& message);
  void OpenNotice(const Message& message);
  void ShowModelTexts();
  void SetStartEnabled(bool enabled);
  void ArmStart();
  // What the update takes from the window's controls and switches.
  UpdateRequest Request();
  // The updater's caption and model, copied while no update runs: the
  // window reads its own copies whenever it likes.
  void TakeTexts();
  const std::string& Model() const;

  WindowToolkit* toolkit_;
  FormSetup setup_;
  FormState state_;
  PortSelector selector_;
  bool boxOpen_ = false;
  BoxKind openKind_ = BoxKind::kOther;
  bool updateBegun_ = false;  // an update has run since the window opened
  bool closeAsked_ = false;   // refused during the update: the window closes after it
  std::deque<std::function<void()>> waiting_;
  std::string caption_;
  std::string model_;
  std::optional<Message> eraseWarning_;  // shown once after start-up, when there is one
  // From FormShow to FormClose. Released in reverse: the update's thread
  // first (an update still running ends first), then the updater, then the
  // engine.
  std::unique_ptr<EngineSession> session_;
  std::unique_ptr<Updater> updater_;
  std::unique_ptr<UpdateThread> thread_;
};

}  // namespace vorobsl
