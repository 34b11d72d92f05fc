#include "protocol/instrument/voro_protocol.h"

#include <cstring>
#include <new>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/connection.h"
#include "protocol/logger/model_lookup.h"
#include "protocol/logger/settings_transfer.h"
#include "serial/voro_serial.h"

namespace vorobsl {

namespace {

constexpr uint32_t kLoginTimeoutMs = 1000;
constexpr uint32_t kDisconnectSettleMs = 100;
// The service access code of the models that need a login.
constexpr const char* kServiceLogin = "login *4827\r";

}  // namespace

Voro_protocol::Voro_protocol(const VoroLog& protocolLog, EngineContext& context)
    : log(protocolLog), disk(context.disk) {
  link.reset(new (std::nothrow) Solum_Protocol(log, context));
  sdi.reset(new (std::nothrow) VoroSDI12(log, link.get()));
}

Voro_protocol::~Voro_protocol() = default;

int Voro_protocol::VPConnect(const char* portName, int8_t baudSelector, uint32_t attempts,
                             InstrumentModel* modelRecord) {
  if (portName == nullptr || portName[0] == '\0' || modelRecord == nullptr) {
    return kMissingArgument;
  }
  if (!link) return kOutOfMemory;
  ConnectParams params{};
  LinkConfig config{};
  config.serialTries = attempts;
  int r = ConfigureLink(link.get(), &config, 1);
  if (r < 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPConnect received error %d trying to configure Solum_Prototcol", r);
    return r;
  }

  params.portName = portName;
  params.kind = kLinkSerial;
  params.baudCode = baudSelector;
  LoggerSettings found{};
  r = ConnectDevice(link.get(), &params);
  if (r >= 0) {
    uint32_t mask = 0;  // identification only
    r = DeviceSettings(link.get(), &found, &mask, kReadFromLogger);
  }
  if (r >= 0) r = LookupInstrumentModel(found.versionText, modelRecord);

  if (r > 0 && modelRecord->supported == 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPConnect this firmware version is not supported");
    return kFirmwareTooOld;
  }
  if (r == kNotListening) {
    log.Write(VoroLog::kMilestones, kProtocolModule, "VPConnect couldn't connect.");
    return r;
  }
  if (r == kBootloaderActive || r == kBootloaderWaiting) {
    log.Write(VoroLog::kMilestones, kProtocolModule, "VPConnect found the VoroBSL listening (%d)",
              r);
    return r;
  }
  if (r == kNotUnderstood || r == kEchoedCommand) {
    log.Write(VoroLog::kErrors, kProtocolModule, "VPConnect this device must not be supported");
    return kFirmwareTooOld;
  }
  if (r < 0) {
    log.Write(VoroLog::kErrors, kProtocolModule,
              "VPConnect received error %d trying to connect to device", r);
    return r;
  }

  settings.model = found.model;
  CopyText(settings.versionText, sizeof settings.versionText, found.versionText);
  settings.version = found.version;
  // The settings may come from a file, read while nothing was identified:
  // without the new firmware's capabilities the restore would refuse them.
  settings.capabilities = found.capabilities;
  settings.newFirmware = 1;
  kind = modelRecord->modelIndex;
  model = *modelRecord;

  int result = 1;
  if (model.serviceLogin) {
    ShortAnswer answer;
    const int login = Ask(link.get(), kServiceLogin, '>', kLoginTimeoutMs, &answer);
    if (login <= 0) {
      result = kLoginRefused;
    } else if (!Contains(answer.text, "OK")) {
      result = login;
    }
  }
  log.Write(VoroLog::kMilestones, kProtocolModule, "VPConnect successfully connected to device");
  return result;
}

void Voro_protocol::ForgetInstrument() {
  settings = LoggerSettings{};
  info = InstrumentInfo{};
  haveSettings = 0;
}

int Voro_protocol::VPDisconnect() {
  if (!link) return kOutOfMemory;
  if (model.serviceLogin) {
    ShortAnswer answer;
    Ask(link.get(), "logout\r", '>', kLoginTimeoutMs, &answer);  // leaving anyway
  }
  const int r = DisconnectDevice(link.get());
  // A logger that stopped answering in the middle of a settings transfer lost
  // its identification to the failed login that followed, and DisconnectDevice
  // leaves such a link's port open: once the conversation is over nothing may
  // keep holding the port.
  if (r == 0 && VSIsOpen(link.get())) {
    VSClose(link.get());
    link->params.kind = kLinkNotConnected;
  }
  EnginePause(link->context, kDisconnectSettleMs);
  return r;
}

}  // namespace vorobsl
