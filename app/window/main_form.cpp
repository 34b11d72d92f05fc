#include "app/window/main_form.h"

#include <optional>
#include <utility>

#include "app/engine_session.h"
#include "app/updater.h"
#include "app/window/window_texts.h"
#include "host/key_folder.h"
#include "model/instrument_model.h"

namespace vorobsl {

namespace {

constexpr const char* kFormModule = "VoroBSL frmMain";

}  // namespace

Sound NoticeSound(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::kError:
      return Sound::kHand;
    case NoticeKind::kInformation:
      return Sound::kAsterisk;
    case NoticeKind::kQuestion:
      return Sound::kQuestion;
    default:
      return Sound::kExclamation;
  }
}

MainForm::MainForm(WindowToolkit* toolkit, FormSetup setup)
    : toolkit_(toolkit), setup_(std::move(setup)) {}

MainForm::~MainForm() = default;

const Updater* MainForm::Update() const {
  return updater_.get();
}

VoroLog* MainForm::Log() const {
  return session_ ? &session_->log : nullptr;
}

const VoroBSLHost* MainForm::Host() const {
  return session_ ? &session_->host : nullptr;
}

const std::string& MainForm::Model() const {
  return model_;
}

void MainForm::TakeTexts() {
  caption_ = updater_->State().caption;
  model_ = updater_->State().targetModelName;
}

void MainForm::FormShow() {
  // Switches: exact and case-sensitive; anything else is ignored.
  for (const std::string& argument : setup_.arguments) {
    if (argument == "-factory") state_.factoryMode = state_.repMode = true;
    if (argument == "-rep") state_.repMode = true;
    if (argument == "-require-signed") state_.requireSigned = true;
  }
  if (state_.repMode) toolkit_->SetEnabled(Control::kOpenFirmwareFile1, true);
  if (state_.factoryMode) {
    toolkit_->SetVisible(Control::kPromptforSerialNumber1, true);
    toolkit_->SetVisible(Control::kDontEraseData1, true);
  }

  const StoredSettings stored = setup_.settings->Read();
  state_.findAllComms = stored.findAllComms;
  state_.verboseLog = stored.verboseLog;
  toolkit_->SetChecked(Control::kForceFindAllCommPorts1, state_.findAllComms);
  toolkit_->SetChecked(Control::kVerboseErrorFile1, state_.verboseLog);

  session_ = std::make_unique<EngineSession>(setup_.dataFolder, state_.verboseLog, *setup_.firmware,
                                             setup_.engine);
  state_.dataFolder = session_->dataFolder;
  UpdateReceiver& receiver = *this;
  thread_ = std::make_unique<UpdateThread>(receiver, PostingTo(*toolkit_));
  updater_ = std::make_unique<Updater>(*session_, *thread_);
  TakeTexts();

  selector_.findAllComms = state_.findAllComms;
  PortSelectorInitialFill(&selector_, &session_->portRecord,
                          stored.commPort ? &*stored.commPort : nullptr, *setup_.ports);
  toolkit_->SetItems(Control::kCbCommPort, selector_.items, selector_.selectedItem);
  if (selector_.typed) toolkit_->SetText(Control::kCbCommPort, selector_.commPortName);
  if (!selector_.startEnabled) SetStartEnabled(false);

  toolkit_->SetCaption(caption_);
  toolkit_->SetApplicationTitle(Model() + " Updater");
  ShowModelTexts();

  updater_->SetRequest(Request());
  // Taken now: the update's state is its thread's while it runs, and no file
  // opened later changes the warning (files open only with "-rep", which has none).
  eraseWarning_ = updater_->DataEraseWarning();
  // A damaged image ends the program after its report: no warning before it.
  if (!session_->Ready()) {
    toolkit_->ArmTimer(Timer::kConstructorErrors);
  } else if (eraseWarning_) {
    toolkit_->ArmTimer(Timer::kEraseWarn);
  }
}

void MainForm::ShowModelTexts() {
  toolkit_->SetText(Control::kUserText2, session_->host.title);
  toolkit_->SetText(Control::kUserText1, UserText1(Model()));
  toolkit_->SetText(Control::kCommLabel, CommLabelText(Model()));
  toolkit_->SetText(Control::kLblConnect, ConnectText(Model()));
}

bool MainForm::CloseQuery() {
  if (!state_.updating) return true;
  // The update goes on while the box is open, and the window closes once it
  // has ended, as asked.
  closeAsked_ = true;
  const Message refusal = DontQuit(caption_, Model());
  Box(
      [this, refusal] {
        if (state_.updateRunning) toolkit_->Alert(refusal);
      },
      BoxKind::kDontQuit);
  return false;
}

void MainForm::FormClose() {
  if (!session_) return;
  const StoredSettings settings{state_.findAllComms, state_.verboseLog, selector_.commPortName};
  if (!setup_.settings->Write(settings)) {
    // Nothing more can be done about it: the window closes all the same.
    session_->log.Write(VoroLog::kErrors, kFormModule, "Could not save the settings at exit");
  }
  // The session deletes the log when nothing was written to it.
  thread_.reset();
  updater_.reset();
  session_.reset();
}

void MainForm::Command(Control control) {
  switch (control) {
    case Control::kBtnStart:
      return btnStartClick();
    case Control::kBtnClose:
      return btnCloseClick();
    case Control::kOpenFirmwareFile1:
      return OpenFirmwareFile1Click();
    case Control::kUpdateFirmware1:
      return UpdateFirmware1Click();
    case Control::kExit1:
      return Exit1Click();
    case Control::kVerboseErrorFile1:
      return VerboseErrorFile1Click();
    case Control::kForceFindAllCommPorts1:
      return ForceFindAllCommPorts1Click();
    case Control::kDontEraseData1:
      return DontEraseData1Click();
    case Control::kPromptforSerialNumber1:
      return PromptforSerialNumber1Click();
    case Control::kHelp2:
      return Help2Click();
    case Control::kAbout1:
      return About1Click();
    default:
      return;
  }
}

void MainForm::TimerFired(Timer timer) {
  // Its handler may open a box, and none opens over another; nor may an
  // update start under a box that it would then open its own over.
  if (boxOpen_) {
    waiting_.push_back([this, timer] { TimerFired(timer); });
    return;
  }
  switch (timer) {
    case Timer::kStart:
      return timerStartTimer();
    case Timer::kEraseWarn:
      return timerEraseWarnTimer();
    case Timer::kConstructorErrors:
      return timerConstructorErrorsTimer();
  }
}

void MainForm::SetStartEnabled(bool enabled) {
  state_.startEnabled = enabled;
  toolkit_->SetEnabled(Control::kBtnStart, enabled);
  toolkit_->SetEnabled(Control::kUpdateFirmware1, enabled);
}

void MainForm::ArmStart() {
  // The window stays live during an update: nothing may start a second one,
  // nor an update with no port (Start greyed out). Nor may a damaged
  // built-in image be sent while its report is pending.
  if (!state_.startEnabled || state_.updating || !session_ || !session_->Ready()) return;
  SetStartEnabled(false);
  toolkit_->SetEnabled(Control::kBtnClose, false);
  // A file loaded now would replace the image being sent.
  toolkit_->SetEnabled(Control::kOpenFirmwareFile1, false);
  toolkit_->ArmTimer(Timer::kStart);
}

void MainForm::btnStartClick() {
  ArmStart();
}

void MainForm::UpdateFirmware1Click() {
  ArmStart();
}

void MainForm::btnCloseClick() {
  toolkit_->Close();
}

void MainForm::Exit1Click() {
  toolkit_->Close();
}

UpdateRequest MainForm::Request() {
  UpdateRequest request;
  request.commPortName = selector_.commPortName;
  request.portText = PortSelectorDisplayName(selector_);
  request.repMode = state_.repMode;
  request.factoryMode = state_.factoryMode;
  request.replaceSerial = state_.replaceSerial;
  request.newSerial = toolkit_->Text(Control::kNewSNstr);
  request.dontEraseData = state_.dontEraseData;
  request.signatures = {TrustedKeysFolder(), {}, state_.requireSigned};
  return request;
}

void MainForm::timerStartTimer() {
  toolkit_->DisarmTimer(Timer::kStart);
  if (state_.updating || !session_) return;
  toolkit_->SetEnabled(Control::kCbCommPort, false);
  state_.updating = true;
  toolkit_->SetWaitCursor(true);
  toolkit_->SetText(Control::kLblConnect, DontDisconnectText(Model()));
  updater_->SetRequest(Request());
  state_.updateRunning = updateBegun_ = true;
  thread_->Start(*updater_);
}

void MainForm::UpdateFinished(int result) {
  state_.updateRunning = false;
  // "Don't Quit Now!" and the erase warning are no longer true.
  if (boxOpen_ && openKind_ != BoxKind::kOther) toolkit_->DismissBox();
  // The failure's message first: the window resets once it is closed.
  AfterBoxes([this, result] { Reset(result); });
}

void MainForm::Reset(int result) {
  thread_->Wait();
  if (result < 0) {
    toolkit_->SetText(Control::kLblConnect, ConnectText(Model()));
  } else {
    toolkit_->Beep(Sound::kAsterisk);
    toolkit_->SetText(Control::kLblConnect, MayDisconnectText(Model()));
  }
  SetStartEnabled(true);
  toolkit_->SetEnabled(Control::kBtnClose, true);
  toolkit_->SetDefaultButton(Control::kBtnClose);
  if (state_.repMode) toolkit_->SetEnabled(Control::kOpenFirmwareFile1, true);
  // A new serial number is for one instrument only.
  state_.replaceSerial = false;
  toolkit_->SetChecked(Control::kPromptforSerialNumber1, false);
  toolkit_->SetVisible(Control::kNewSNstr, false);
  toolkit_->SetVisible(Control::kNewSN, false);
  toolkit_->SetText(Control::kNewSNstr, "");
  toolkit_->SetEnabled(Control::kCbCommPort, true);
  toolkit_->SetWaitCursor(false);
  state_.updating = false;
  if (closeAsked_) toolkit_->Close();
}

void MainForm::timerEraseWarnTimer() {
  toolkit_->DisarmTimer(Timer::kEraseWarn);
  if (!updater_ || !eraseWarning_) return;
  Box(
      [this, message = *eraseWarning_] {
        // An update that has already ended has erased what it warns of.
        if (!updateBegun_ || state_.updateRunning) OpenNotice(message);
      },
      BoxKind::kEraseWarning);
}

void MainForm::timerConstructorErrorsTimer() {
  toolkit_->DisarmTimer(Timer::kConstructorErrors);
  if (!session_) return;
  const Message report = session_->ConstructionReport();
  Box([this, report] {
    OpenNotice(report);
    toolkit_->Close();
  });
}

void MainForm::cbCommPortDropDown() {
  if (state_.updating || !session_) return;
  PortSelectorDropDown(&selector_, &session_->portRecord, *setup_.ports);
  toolkit_->SetItems(Control::kCbCommPort, selector_.items, selector_.selectedItem);
  if (selector_.typed) toolkit_->SetText(Control::kCbCommPort, selector_.commPortName);
}

void MainForm::cbCommPortChange(int index) {
  if (state_.updating) return;
  PortSelectorPick(&selector_, index);
  if (!selector_.commPortName.empty()) SetStartEnabled(true);
}

void MainForm::cbCommPortEdit(const std::string& text) {
  if (state_.updating) return;
  PortSelectorType(&selector_, text);
  SetStartEnabled(!selector_.commPortName.empty());
}

void MainForm::ForceFindAllCommPorts1Click() {
  state_.findAllComms = !state_.findAllComms;
  selector_.findAllComms = state_.findAllComms;
  toolkit_->SetChecked(Control::kForceFindAllCommPorts1, state_.findAllComms);
}

void MainForm::OpenFirmwareFile1Click() {
  // Its dialog is a box too, which the user can ask for only while none is open.
  if (state_.updating || !updater_ || boxOpen_) return;
  std::optional<std::string> path;
  Box([this, &path] { path = toolkit_->ChooseFile(OpenDialog1()); });
  if (!path) return;
  // An unsigned file is loaded only when the user says so, once.
  bool declined = false;
  const auto loadUnsigned = [this, &declined](const Message& question) {
    Box([this, &question, &declined] { declined = !toolkit_->Confirm(question); });
    return !declined;
  };
  if (const std::optional<Message> error =
          updater_->LoadFirmwareFile(*path, Request().signatures, loadUnsigned)) {
    ShowNotice(*error);
    return;
  }
  if (declined) return;
  TakeTexts();
  ShowModelTexts();
  toolkit_->Beep(Sound::kAsterisk);
  SetStartEnabled(true);
}

void MainForm::VerboseErrorFile1Click() {
  state_.verboseLog = !state_.verboseLog;
  toolkit_->SetChecked(Control::kVerboseErrorFile1, state_.verboseLog);
  if (session_) session_->log.SetLevel(state_.verboseLog ? VoroLog::kVerbose : VoroLog::kErrors);
}

void MainForm::DontEraseData1Click() {
  state_.dontEraseData = !state_.dontEraseData;
  toolkit_->SetChecked(Control::kDontEraseData1, state_.dontEraseData);
}

void MainForm::PromptforSerialNumber1Click() {
  state_.replaceSerial = !state_.replaceSerial;
  toolkit_->SetChecked(Control::kPromptforSerialNumber1, state_.replaceSerial);
  toolkit_->SetVisible(Control::kNewSNstr, state_.replaceSerial);
  toolkit_->SetVisible(Control::kNewSN, state_.replaceSerial);
  if (state_.replaceSerial) toolkit_->SetFocus(Control::kNewSNstr);
}

void MainForm::Help2Click() {
  if (!updater_) return;
  // Row 2's column, whatever model a file was opened for.
  const bool erasesData = InstrumentModelAt(kModelTz3k).updateErasesData != 0;
  ShowNotice(Help(caption_, Model(), erasesData));
}

void MainForm::About1Click() {
  ShowNotice(About(setup_.version));
}

void MainForm::Box(std::function<void()> show, BoxKind kind) {
  if (boxOpen_) {
    waiting_.push_back([this, show = std::move(show), kind] { Box(show, kind); });
    return;
  }
  boxOpen_ = true;
  openKind_ = kind;
  show();
  boxOpen_ = false;
  openKind_ = BoxKind::kOther;
  RunWaiting();
}

void MainForm::AfterBoxes(std::function<void()> task) {
  if (boxOpen_) {
    waiting_.push_back(std::move(task));
    return;
  }
  task();
}

void MainForm::RunWaiting() {
  while (!boxOpen_ && !waiting_.empty()) {
    const std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
}

void MainForm::ShowNotice(const Message& message) {
  Box([this, message] { OpenNotice(message); });
}

void MainForm::OpenNotice(const Message& message) {
  // The sound as the box opens, not while it waits for another.
  toolkit_->Beep(NoticeSound(message.kind));
  toolkit_->Notice(message);
}

void MainForm::ShowStatus(const std::string& text) {
  toolkit_->SetText(Control::kStatusText, text);
  toolkit_->SetVisible(Control::kStatusText, true);
}

void MainForm::HideStatus() {
  toolkit_->SetVisible(Control::kStatusText, false);
}

void MainForm::SetProgress(int position) {
  toolkit_->SetPosition(Control::kStatusBar, position);
}

void MainForm::Notice(const Message& message) {
  ShowNotice(message);
}

void MainForm::Ask(const Message& question, std::function<void(bool)> reply) {
  Box([this, question, reply = std::move(reply)] { reply(toolkit_->Confirm(question)); });
}

}  // namespace vorobsl
