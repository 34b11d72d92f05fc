#include "cli/update_command.h"

#include <filesystem>

#include "app/startup_messages.h"
#include "app/updater.h"
#include "bootloader/ti_txt_reader.h"
#include "cli/engine_session.h"

namespace vorobsl::cli {

int RunUpdateCommand(const Options& options, const TerminalView::Setup& terminal,
                     PortSource& ports) {
  EngineSession session(options);
  if (!session.Ready(*terminal.err)) return 1;
  TerminalView view(terminal);
  Updater updater(&session.log, &session.protocol, &session.host, &view);
  updater.dataFolder = session.dataFolder;
  updater.repMode = options.rep || options.factory;
  updater.factoryMode = options.factory;
  updater.replaceSerial = !options.newSerial.empty();
  updater.newSerial = options.newSerial;
  updater.dontEraseData = options.dontEraseData;
  updater.commPortName = options.port;
  updater.portText = EngineSession::PortText(options.port, ports);

  if (!options.firmware.empty()) {
    const int r = BSLLoadTIFile(&session.host, options.firmware.c_str());
    if (r < 0) {
      const std::string name = std::filesystem::path(options.firmware).filename().string();
      view.Notice(FileErrorText(updater.caption, r, name), "File Error", NoticeKind::kError);
      return 1;
    }
    updater.TakeImage();
  }
  // The window warns a moment after it appears, unless started for repairs.
  if (!updater.repMode && InstrumentModelAt(kModelTz3k).updateErasesData != 0) {
    view.Notice(EraseWarningText(updater.caption, updater.targetModelName), "Data Erase Warning",
                NoticeKind::kWarning);
  }

  const int r = updater.StartUpdate();
  view.FinishLine();
  if (r < 0) {
    *terminal.err << "Update failed (error " << r << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace vorobsl::cli
