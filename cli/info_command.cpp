#include "cli/info_command.h"

#include "app/engine_session.h"
#include "app/messages.h"
#include "app/update_checks.h"
#include "app/updater.h"
#include "cli/message_line.h"
#include "host/result_codes.h"

namespace vorobsl::cli {

namespace {

std::string Verdict(const InstrumentModel& model, const VoroBSLHost& host) {
  const std::string image = std::string(InstrumentModelAt(host.modelIndex).name) + " image";
  switch (CheckInstrument(model, host.modelIndex, static_cast<uint32_t>(host.version))) {
    case UpdateVerdict::kWrongModel:
      return "no: the " + image + " is for another model";
    case UpdateVerdict::kTooOld:
      return "no: its firmware is too old to be updated";
    case UpdateVerdict::kNewer:
      return "yes, but its firmware is newer than the " + image + "'s";
    case UpdateVerdict::kUpdatable:
      break;
  }
  return "yes";
}

}  // namespace

int RunInfo(const Options& options, PortSource& ports, std::ostream& out, std::ostream& err) {
  EngineSession session(options.dataDir, options.verbose);
  if (!session.Ready()) {
    PrintMessage(err, session.ConstructionReport());
    return 1;
  }
  const std::string portText = session.PortText(options.port, ports);
  InstrumentModel model{};
  const int r =
      session.protocol.VPConnect(options.port.c_str(), kConnectBaudCode, kConnectAttempts, &model);
  out << "Port:     " << portText << "\n";
  if (r == kBootloaderActive || r == kBootloaderWaiting) {
    out << "Found:    the firmware loader, not the firmware (an update was interrupted)\n"
        << "Update:   yes: vorobsl update reprograms it and restores the saved settings\n";
    return 0;
  }
  if (r < 0) {
    const std::string target = InstrumentModelAt(session.host.modelIndex).name;
    PrintMessage(err, ConnectionError(WindowCaption(), target, portText, r, model.version));
    session.protocol.VPDisconnect();
    return 1;
  }
  out << "Model:    " << model.modelName << "\n";
  out << "Firmware: " << model.versionLine << " (" << model.version << ")\n";
  out << "Battery:  ";
  int32_t percent = 0;
  if (model.checkBattery == 0) {
    out << "not measured on this model\n";
  } else if (session.protocol.VPCheckBattery(&percent) > 0) {
    out << percent << "%" << (percent < kLowestBattery ? " (too low to update)" : "") << "\n";
  } else {
    out << "unknown\n";
  }
  out << "Update:   " << Verdict(model, session.host) << "\n";
  session.protocol.VPDisconnect();
  return 0;
}

}  // namespace vorobsl::cli
