/*
 * Runs one update from the command line. It builds the request from the options, loads a firmware
 * file if one is named, and asks before an update that erases stored data. It then runs the
 * updater and turns the result into an exit status and, optionally, a JSON document. The updater
 * reports to an UpdateRecord, which passes messages on to the TerminalView and keeps them for the
 * JSON. The view's onInterrupt hands Ctrl-C to the updater.
 */
#include "cli/update_command.h"

#include <optional>

#include "app/engine_session.h"
#include "app/firmware_signature.h"
#include "app/json_report.h"
#include "app/update_json.h"
#include "app/update_record.h"
#include "app/updater.h"
#include "host/clock.h"
#include "host/key_folder.h"
#include "host/result_codes.h"
#include "host/signals.h"
#include "serial/comm_port_enum.h"

namespace vorobsl::cli {

UpdateRequest RequestFor(const Options& options, const std::string& port,
                         const std::string& portText) {
  UpdateRequest request;
  request.commPortName = port;
  request.portText = portText;
  // Factory mode implies rep mode.
  request.repMode = options.rep || options.factory;
  request.factoryMode = options.factory;
  // An empty newSerial keeps the instrument's serial number.
  request.replaceSerial = !options.newSerial.empty();
  request.newSerial = options.newSerial;
  request.dontEraseData = options.dontEraseData;
  request.assumeYes = options.yes;
  request.recoverSerial = options.recoverSerial;
  request.settingsFile = options.settingsFile;
  request.recoveryAdvice =
      "Choose with --recover-serial SN or --settings FILE; without --yes each candidate is "
      "offered in turn, and the firmware alone.";
  request.allowOlder = options.allowOlder;
  request.olderAdvice = "--allow-older loads the older firmware over it.";
  request.allowPartialSettings = options.allowPartialSettings;
  request.partialSettingsAdvice =
      "--allow-partial-settings goes on without them (they take the new firmware's defaults).";
  request.signatures = {TrustedKeysFolder(), options.trustedKeys, options.requireSigned};
  return request;
}

int RunUpdateCommand(const Options& options, const TerminalView::Setup& terminal, PortSource& ports,
                     std::ostream* json) {
  EngineSession session(options.dataDir, options.verbose);
  TerminalView view(terminal);
  UpdateRecord record(view);
  // Without a ready engine nothing is tried: the construction report is the only message, and the
  // status is 1.
  if (!session.Ready()) {
    record.Notice(session.ConstructionReport());
    if (json != nullptr) PrintJson(NoUpdateJson(options.port, record), *json);
    return 1;
  }
  Updater updater(session, record);
  record.Watch(&updater.State());
  // A closed terminal or Ctrl-C must never leave an instrument without firmware.
  HostCatchInterrupts();
  // Ctrl-C is passed to updater.Interrupt whenever the view pumps, which is on each status or
  // progress change.
  view.onInterrupt = [&updater] { updater.Interrupt(); };
  const UpdateRequest request =
      RequestFor(options, options.port, CommPortDisplayName(options.port, ports));
  updater.SetRequest(request);

  // No update starts with a firmware file that cannot be loaded: its code is the result.
  std::optional<int> r;
  // The duration is an unsigned difference, so it stays right across one wrap of the millisecond
  // count.
  const uint32_t start = session.context.clock.Milliseconds();
  std::optional<Message> fileError;
  if (!options.firmware.empty()) {
    fileError = updater.LoadFirmwareFile(options.firmware, request.signatures);
  }
  if (fileError) {
    record.Notice(*fileError);
    // r takes the file error code kept in the updater's state, not the message.
    r = updater.State().fileError;
  } else {
    // An unsigned-file warning is shown but does not stop the run.
    if (auto warning = UnsignedWarning(options.firmware, updater.State().signature)) {
      record.Notice(*warning);
    }
    // The window warns a moment after it appears; here the user says whether to go on.
    const std::optional<Message> warning = updater.DataEraseWarning();
    // The warning is pushed straight into messages rather than through Notice, because
    // AcceptDataErase prints it itself. The JSON reports it whether or not the user goes on.
    if (warning) record.messages.push_back(*warning);
    if (warning && !view.AcceptDataErase(*warning)) {
      // A refused erase ends with kCancelled before anything is started.
      r = kCancelled;
    } else {
      r = updater.StartUpdate();
      // The bar's line is closed before the record's end is written, so what follows starts on a
      // fresh line.
      view.FinishLine();
      record.End(*r);
    }
  }
  const int status = UpdateExitStatus(r, updater.State());
  // A negative r is a failure code. The later branches tell apart a finished update whose
  // settings, or whose data-folder record, fell short.
  if (r && *r < 0) {
    *terminal.err << "Update failed (error " << *r << ")\n";
  } else if (status == kSettingsNotRestored && updater.State().settingsIncomplete) {
    *terminal.err << "Updated, but the settings were not all restored (error "
                  << updater.State().settingsError << "); the settings file is kept\n";
  } else if (status == kSettingsNotRestored) {
    *terminal.err << "Updated, but the data folder could not record it\n";
  }
  if (json != nullptr) {
    // The request as it was: a run clears its new serial number.
    updater.SetRequest(request);
    PrintJson(UpdateJson(session, updater, record, r, status,
                         session.context.clock.Milliseconds() - start),
              *json);
  }
  return status;
}

}  // namespace vorobsl::cli
