#include "cli/update_command.h"

#include <optional>

#include "app/engine_session.h"
#include "app/updater.h"

namespace vorobsl::cli {

int RunUpdateCommand(const Options& options, const TerminalView::Setup& terminal,
                     PortSource& ports) {
  EngineSession session(options.dataDir, options.verbose);
  TerminalView view(terminal);
  if (!session.Ready()) {
    view.Notice(session.ConstructionReport());
    return 1;
  }
  Updater updater(session, view);
  UpdateRequest request;
  request.commPortName = options.port;
  request.portText = session.PortText(options.port, ports);
  request.repMode = options.rep || options.factory;
  request.factoryMode = options.factory;
  request.replaceSerial = !options.newSerial.empty();
  request.newSerial = options.newSerial;
  request.dontEraseData = options.dontEraseData;
  updater.SetRequest(request);

  if (!options.firmware.empty()) {
    if (const std::optional<Message> error = updater.LoadFirmwareFile(options.firmware)) {
      view.Notice(*error);
      return 1;
    }
  }
  // The window warns a moment after it appears.
  if (const std::optional<Message> warning = updater.DataEraseWarning()) view.Notice(*warning);

  const int r = updater.StartUpdate();
  view.FinishLine();
  if (r < 0) {
    *terminal.err << "Update failed (error " << r << ")\n";
    return 1;
  }
  if (updater.State().settingsIncomplete) {
    *terminal.err << "Updated, but the settings were not all restored; the settings file "
                     "is kept\n";
    return kSettingsNotRestored;
  }
  return 0;
}

}  // namespace vorobsl::cli
