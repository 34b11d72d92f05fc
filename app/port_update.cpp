#include "app/port_update.h"

#include <exception>

#include "app/data_files.h"
#include "app/engine_session.h"
#include "app/firmware_signature.h"
#include "app/messages.h"
#include "app/update_journal.h"
#include "app/update_record.h"
#include "host/data_folder.h"
#include "host/result_codes.h"
#include "host/signals.h"
#include "log/voro_log.h"

namespace vorobsl {

namespace {

// One port's view: its line, and Ctrl-C or its own stop passed on to its update.
class PortView final : public UpdateView {
 public:
  PortView(SideBySide& shared, const std::atomic<bool>* stop, PortLine& line)
      : shared_(shared), stop_(stop), line_(line) {}

  // What the view reads while the update runs, all on this port's thread.
  void Watch(Updater* updater, const EngineSession* session, const UpdateRecord* record) {
    updater_ = updater;
    session_ = session;
    record_ = record;
  }

  void ShowStatus(const std::string& text) override {
    Pump();
    line_.Status(text, updater_ != nullptr ? SeenInstrument(*session_, updater_->State(), *record_)
                                           : InstrumentSeen{});
  }
  void HideStatus() override {}
  void SetProgress(int position) override {
    Pump();
    line_.Progress(position);
  }
  void Pump() override {
    if (HostTakeInterrupt()) shared_.interrupted = true;
    const bool stop = shared_.interrupted || (stop_ != nullptr && *stop_);
    if (stop && !interruptSeen_ && updater_ != nullptr) {
      interruptSeen_ = true;
      updater_->Interrupt();
    }
  }
  void Notice(const Message& message) override {
    line_.Say(message.title + ": " + message.text, message.kind == NoticeKind::kError);
  }
  // Several questions at once cannot be asked: --yes answers them all.
  bool Confirm(const Message& question) override {
    line_.Say(
        question.title + ": " + question.text +
            (shared_.assumeYes ? "\nOK (--yes)" : "\nCancel (several ports: --yes answers OK)"),
        false);
    return shared_.assumeYes;
  }

 private:
  SideBySide& shared_;
  const std::atomic<bool>* const stop_;
  PortLine& line_;
  Updater* updater_ = nullptr;
  const EngineSession* session_ = nullptr;
  const UpdateRecord* record_ = nullptr;
  bool interruptSeen_ = false;
};

// The name the port's update is known by: its link's, else the port's.
const std::string& PortOf(const PortUpdate& update) {
  return update.request.recordedPort.empty() ? update.request.commPortName
                                             : update.request.recordedPort;
}

// The port's update stopped on an exception (what: its words): the port's
// failure, said on its line and logged where its update logs.
PortUpdateResult Faulted(const PortUpdate& update, const SideBySide& shared, PortLine& line,
                         const std::string& what) {
  const std::string& port = PortOf(update);
  VoroLog log(ErrorsFileName(update.dataDir.empty() ? DataFolder() : update.dataDir).c_str(),
              VoroLog::kErrors, false);
  log.SetTag("[" + port + "]");
  log.Write(VoroLog::kErrors, "VoroBSL Update", "Update stopped by a fault of the program: %s",
            what.c_str());
  const Message fault = ProgramFault(port, what);
  line.Say(fault.title + ": " + fault.text, true);
  QuietView unseen(false);
  UpdateRecord record(unseen);
  if (shared.eraseWarning) record.messages.push_back(*shared.eraseWarning);
  record.messages.push_back(fault);
  PortUpdateResult result;
  result.result = kProgramFault;
  result.document = NoUpdateJson(port, record);
  result.document["result"] = kProgramFault;
  return result;
}

}  // namespace

PortUpdateResult GuardedPortUpdate(const PortUpdateRunner& run, const PortUpdate& update,
                                   SideBySide& shared, PortLine& line) {
  // The one place an update's exception stops: past it, it would end the
  // process and every other port's update with it.
  try {
    return run(update, shared, line);
  } catch (const std::exception& fault) {
    return Faulted(update, shared, line, fault.what());
  } catch (...) {
    return Faulted(update, shared, line, "an unknown exception");
  }
}

PortUpdateResult RunPortUpdate(const PortUpdate& update, SideBySide& shared, PortLine& line) {
  const std::string& port = PortOf(update);
  PortUpdateResult result;
  EngineSession session(update.dataDir, update.verbose, kBuiltinFirmware, shared.seams);
  session.log.SetTag("[" + port + "]");
  PortView view(shared, update.stop, line);
  UpdateRecord record(view);
  if (shared.eraseWarning) record.messages.push_back(*shared.eraseWarning);
  if (!session.Ready()) {
    record.Notice(session.ConstructionReport());
    result.document = NoUpdateJson(port, record);
    return result;
  }
  Updater updater(session, record);
  record.Watch(&updater.State());
  view.Watch(&updater, &session, &record);
  const uint32_t start = session.context.clock.Milliseconds();
  std::optional<Message> fileError;
  if (!update.firmware.empty()) {
    fileError = updater.LoadFirmwareFile(update.firmware, update.request.signatures);
  }
  if (auto warning = UnsignedWarning(update.firmware, updater.State().signature)) {
    record.Notice(*warning);
  }
  // Named after the model of the image loaded, as the single update's file is.
  UpdateRequest request = update.request;
  request.savedSettingsFile = session.dataFolder + "/" + updater.State().targetModelName + "." +
                              FileNamePart(port) + ".settings.txt";
  updater.SetRequest(request);
  // No update starts with a firmware file that cannot be loaded: its code is the result.
  if (fileError) {
    record.Notice(*fileError);
    result.result = updater.State().fileError;
  } else {
    result.result = updater.StartUpdate();
    record.End(*result.result);
  }
  result.durationMs = session.context.clock.Milliseconds() - start;
  result.instrument = SeenInstrument(session, updater.State(), record);
  result.state = updater.State();
  result.exitStatus = UpdateExitStatus(result.result, updater.State());
  // The request as it was: a run clears its new serial number.
  updater.SetRequest(request);
  result.document =
      UpdateJson(session, updater, record, result.result, result.exitStatus, result.durationMs);
  return result;
}

}  // namespace vorobsl
