#include "app/window/main_form.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "app/data_files.h"
#include "app/startup_messages.h"
#include "app/updater.h"
#include "app/window/window_texts.h"
#include "bootloader/ti_txt_reader.h"
#include "bootloader/voro_bsl_host.h"
#include "host/clock.h"
#include "host/data_folder.h"
#include "host/wait.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/instrument_model.h"
#include "serial/voro_serial.h"

namespace vorobsl {

namespace {

constexpr const char* kFormModule = "VoroBSL frmMain";
// How long one turn of the event pump may sleep while the engine waits: short
// enough that the window answers at once, and it advances whatever clock is
// in force, so the waits pass in virtual time under test.
constexpr uint32_t kPumpSliceMs = 10;

}  // namespace

// The engine objects the window owns from FormShow to FormClose. Members are
// released in reverse: the updater (it unhooks its progress function), the
// enumeration record, the protocol, the bootloader host, then the log.
struct MainForm::Engine {
  Engine(const std::string& logPath, bool verbose, const BuiltinFirmware& firmware,
         UpdateView* view)
      : log(logPath.c_str(), verbose ? VoroLog::kVerbose : VoroLog::kErrors, false),
        host(&log, firmware),
        protocol(&log),
        enumRecord(&log),
        updater(&log, &protocol, &host, view) {}

  VoroLog log;
  VoroBSLHost host;
  Voro_protocol protocol;
  VoroSerial enumRecord;
  Updater updater;
};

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

MainForm::~MainForm() {
  if (engine_) HostSetPump(nullptr);
}

const Updater* MainForm::Update() const {
  return engine_ ? &engine_->updater : nullptr;
}

VoroLog* MainForm::Log() const {
  return engine_ ? &engine_->log : nullptr;
}

const VoroBSLHost* MainForm::Host() const {
  return engine_ ? &engine_->host : nullptr;
}

void MainForm::FormShow() {
  // Switches: exact and case-sensitive; anything else is ignored.
  for (const std::string& argument : setup_.arguments) {
    if (argument == "-factory") state_.factoryMode = state_.repMode = true;
    if (argument == "-rep") state_.repMode = true;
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

  state_.dataFolder = setup_.dataFolder.empty() ? DataFolder() : setup_.dataFolder;
  MakeDataFolder(state_.dataFolder);
  engine_ = std::make_unique<Engine>(ErrorsFileName(state_.dataFolder), state_.verboseLog,
                                     *setup_.firmware, this);
  engine_->updater.dataFolder = state_.dataFolder;
  HostSetPump([this](uint32_t maxWaitMs) {
    toolkit_->ProcessEvents();
    HostCurrentClock().Sleep(std::min(maxWaitMs, kPumpSliceMs));
  });

  selector_.findAllComms = state_.findAllComms;
  PortSelectorInitialFill(&selector_, &engine_->enumRecord,
                          stored.commPort ? &*stored.commPort : nullptr, *setup_.ports);
  toolkit_->SetItems(Control::kCbCommPort, selector_.items, selector_.selectedItem);
  if (!selector_.startEnabled) toolkit_->SetEnabled(Control::kBtnStart, false);

  state_.caption = engine_->updater.caption;
  toolkit_->SetCaption(state_.caption);
  toolkit_->SetApplicationTitle(engine_->updater.targetModelName + " Updater");
  ShowModelTexts();

  if (InstrumentModelAt(kModelTz3k).updateErasesData != 0 && !state_.repMode) {
    toolkit_->ArmTimer(Timer::kEraseWarn);
  }
  if (engine_->host.constructorError < 0) toolkit_->ArmTimer(Timer::kConstructorErrors);
}

void MainForm::ShowModelTexts() {
  const std::string& model = engine_->updater.targetModelName;
  toolkit_->SetText(Control::kUserText2, engine_->host.title);
  toolkit_->SetText(Control::kUserText1, UserText1(model));
  toolkit_->SetText(Control::kCommLabel, CommLabelText(model));
  toolkit_->SetText(Control::kLblConnect, ConnectText(model));
}

bool MainForm::CloseQuery() {
  if (!state_.updating) return true;
  toolkit_->Alert(DontQuitText(state_.caption, engine_->updater.targetModelName),
                  "Don't Quit Now!");
  return false;
}

void MainForm::FormClose() {
  if (!engine_) return;
  const StoredSettings settings{state_.findAllComms, state_.verboseLog, selector_.commPortName};
  if (!setup_.settings->Write(settings)) {
    // Nothing more can be done about it: the window closes all the same.
    engine_->log.Write(VoroLog::kErrors, kFormModule, "Could not save the settings at exit");
  }
  if (engine_->log.FileSize() == 0) std::remove(engine_->log.Path().c_str());
  HostSetPump(nullptr);
  engine_.reset();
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
  switch (timer) {
    case Timer::kStart:
      return timerStartTimer();
    case Timer::kEraseWarn:
      return timerEraseWarnTimer();
    case Timer::kConstructorErrors:
      return timerConstructorErrorsTimer();
  }
}

void MainForm::ArmStart() {
  // Events keep running during an update: nothing may start a second one.
  // Nor may a damaged built-in image be sent while its report is pending.
  if (state_.updating || !engine_ || engine_->host.constructorError < 0) return;
  toolkit_->SetEnabled(Control::kBtnStart, false);
  toolkit_->SetEnabled(Control::kBtnClose, false);
  toolkit_->SetEnabled(Control::kUpdateFirmware1, false);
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

// What the update takes from the window's controls and switches.
void MainForm::HandOverRequest() {
  Updater& updater = engine_->updater;
  updater.commPortName = selector_.commPortName;
  updater.portText = PortSelectorDisplayName(selector_);
  updater.repMode = state_.repMode;
  updater.factoryMode = state_.factoryMode;
  updater.replaceSerial = state_.replaceSerial;
  updater.newSerial = toolkit_->Text(Control::kNewSNstr);
  updater.dontEraseData = state_.dontEraseData;
}

void MainForm::timerStartTimer() {
  toolkit_->DisarmTimer(Timer::kStart);
  if (state_.updating || !engine_) return;
  toolkit_->SetEnabled(Control::kCbCommPort, false);
  state_.updating = true;
  toolkit_->SetWaitCursor(true);
  toolkit_->SetText(Control::kLblConnect, DontDisconnectText(engine_->updater.targetModelName));
  HandOverRequest();
  FinishUpdate(engine_->updater.StartUpdate());
}

void MainForm::FinishUpdate(int result) {
  const std::string& model = engine_->updater.targetModelName;
  if (result < 0) {
    toolkit_->SetText(Control::kLblConnect, ConnectText(model));
  } else {
    toolkit_->Beep(Sound::kAsterisk);
    toolkit_->ProcessEvents();
    toolkit_->SetText(Control::kLblConnect, MayDisconnectText(model));
  }
  toolkit_->SetEnabled(Control::kBtnStart, true);
  toolkit_->SetEnabled(Control::kBtnClose, true);
  toolkit_->SetDefaultButton(Control::kBtnClose);
  toolkit_->SetEnabled(Control::kUpdateFirmware1, true);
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
}

void MainForm::timerEraseWarnTimer() {
  toolkit_->DisarmTimer(Timer::kEraseWarn);
  if (!engine_) return;
  ShowNotice(EraseWarningText(state_.caption, engine_->updater.targetModelName),
             "Data Erase Warning", NoticeKind::kWarning);
}

void MainForm::timerConstructorErrorsTimer() {
  toolkit_->DisarmTimer(Timer::kConstructorErrors);
  if (!engine_) return;
  const int error = engine_->host.constructorError;
  ShowNotice(ConstructorErrorText(state_.caption, error), "Application Launch Error",
             NoticeKind::kError);
  engine_->log.Write(VoroLog::kErrors, kFormModule, "HostBSL class got an constructor error (%d)",
                     error);
  toolkit_->Close();
}

void MainForm::cbCommPortDropDown() {
  if (state_.updating || !engine_) return;
  PortSelectorDropDown(&selector_, &engine_->enumRecord, *setup_.ports);
  toolkit_->SetItems(Control::kCbCommPort, selector_.items, selector_.selectedItem);
}

void MainForm::cbCommPortChange(int index) {
  if (state_.updating) return;
  PortSelectorPick(&selector_, index);
  if (!selector_.commPortName.empty()) toolkit_->SetEnabled(Control::kBtnStart, true);
}

void MainForm::ForceFindAllCommPorts1Click() {
  state_.findAllComms = !state_.findAllComms;
  selector_.findAllComms = state_.findAllComms;
  toolkit_->SetChecked(Control::kForceFindAllCommPorts1, state_.findAllComms);
}

void MainForm::OpenFirmwareFile1Click() {
  if (state_.updating || !engine_) return;
  const std::optional<std::string> path = toolkit_->ChooseFile(OpenDialog1());
  if (!path) return;
  const std::string name = std::filesystem::path(*path).filename().string();
  VoroBSLHost& host = engine_->host;
  // A refused file has already reset the vector table: the image that stays
  // must be sent with its own vectors.
  uint32_t vectors[kVectorCount];
  std::copy(std::begin(host.vectors), std::end(host.vectors), vectors);
  const int r = BSLLoadTIFile(&host, path->c_str());
  if (r < 0) {
    std::copy(std::begin(vectors), std::end(vectors), host.vectors);
    ShowNotice(FileErrorText(state_.caption, r, name), "File Error", NoticeKind::kError);
    return;
  }
  engine_->updater.TakeImage();
  ShowModelTexts();
  toolkit_->Beep(Sound::kAsterisk);
  toolkit_->SetEnabled(Control::kBtnStart, true);
  toolkit_->SetEnabled(Control::kUpdateFirmware1, true);
}

void MainForm::VerboseErrorFile1Click() {
  state_.verboseLog = !state_.verboseLog;
  toolkit_->SetChecked(Control::kVerboseErrorFile1, state_.verboseLog);
  if (engine_) engine_->log.SetLevel(state_.verboseLog ? VoroLog::kVerbose : VoroLog::kErrors);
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
  if (!engine_) return;
  // Row 2's column, whatever model a file was opened for.
  const bool erasesData = InstrumentModelAt(kModelTz3k).updateErasesData != 0;
  ShowNotice(HelpText(state_.caption, engine_->updater.targetModelName, erasesData), "Help",
             NoticeKind::kPlain);
}

void MainForm::About1Click() {
  ShowNotice(AboutText(setup_.version), "About", NoticeKind::kInformation);
}

void MainForm::ShowNotice(const std::string& text, const std::string& title, NoticeKind kind) {
  toolkit_->Beep(NoticeSound(kind));
  toolkit_->Notice(text, title, kind);
}

void MainForm::ShowStatus(const std::string& text) {
  toolkit_->SetText(Control::kStatusText, text);
  toolkit_->SetVisible(Control::kStatusText, true);
  toolkit_->ProcessEvents();
}

void MainForm::HideStatus() {
  toolkit_->SetVisible(Control::kStatusText, false);
}

void MainForm::SetProgress(int position) {
  toolkit_->SetPosition(Control::kStatusBar, position);
}

void MainForm::Pump() {
  toolkit_->ProcessEvents();
}

void MainForm::Notice(const std::string& text, const std::string& title, NoticeKind kind) {
  ShowNotice(text, title, kind);
}

bool MainForm::Confirm(const std::string& text, const std::string& title) {
  return toolkit_->Confirm(text, title);
}

}  // namespace vorobsl
