#include "protocol/logger/settings_transfer.h"

#include "host/result_codes.h"
#include "host/wait.h"
#include "log/voro_log.h"
#include "protocol/logger/connection.h"
#include "protocol/logger/identification.h"
#include "protocol/logger/radio_commands.h"
#include "protocol/logger/settings_commands.h"

namespace vorobsl {

namespace {

constexpr uint32_t kFailurePauseMs = 100;

// What an older logger's "show" listing covers, and what it gives (no serial number).
constexpr uint32_t kShowListingBits =
    kSettingName | kSettingSerialNumber | kSettingWake | kSettingRadioMode;
constexpr uint32_t kShowListingGives =
    kSettingName | kSettingIdentity | kSettingWake | kSettingRadioMode;

struct Transfer {
  Solum_Protocol* link;
  int mode;
  uint32_t pending;
  uint32_t done;
  uint32_t failed = 0;  // commands sent that failed; a later try may still get them
};

// Not having a setting is no failure to give it: nothing was asked, or the
// logger answered with its bare prompt, a text it holds none of.
bool Lacks(int result) {
  return result == kNotSupported || result == kNoRadioTraits || result == kPromptOnly;
}

// Takes bits off the pending set and counts obtained as done when result is
// positive, the bits as failed when it is a failure.
int Settle(Transfer* transfer, uint32_t bits, int result, uint32_t obtained) {
  transfer->pending &= ~bits;
  if (result > 0) transfer->done |= obtained;
  if (result < 0 && !Lacks(result)) transfer->failed |= bits;
  return result;
}

int Settle(Transfer* transfer, uint32_t bit, int result) {
  return Settle(transfer, bit, result, bit);
}

bool IsIdentified(const LoggerSettings& settings) {
  return settings.model != 0 && settings.newFirmware && settings.versionText[0] != '\0' &&
         settings.version != 0;
}

// Runs the command of the first pending setting into *last; leaves *last alone
// when no pending bit has a command. *tooOld is set for an older logger whose
// firmware is below 1.10.
void RunNext(Transfer* transfer, int* last, bool* tooOld) {
  Solum_Protocol* link = transfer->link;
  LoggerSettings& settings = link->settings;
  const int mode = transfer->mode;
  const bool reading = mode == kReadFromLogger;
  const uint32_t pending = transfer->pending;

  if ((pending & kSettingIdentity) != 0) {
    if (!reading) {
      *last = Settle(transfer, kSettingIdentity, 0);
    } else if (IsIdentified(settings)) {
      *last = Settle(transfer, kSettingIdentity, 1);
    } else {
      const int r = VerCommand(link, 0);
      if (r == kUnsupportedKind) {
        link->log.Write(VoroLog::kVerbose, link->name,
                        "DeviceSettings: old VaultKeep model 007 not supported");
        *tooOld = true;
        *last = r;
      } else if (settings.newFirmware) {
        *last = Settle(transfer, kSettingIdentity, r);
      } else {
        *last = Settle(transfer, kShowListingBits | kSettingIdentity, r, kShowListingGives);
      }
    }
  } else if (reading && !settings.newFirmware &&
             (pending & (kSettingName | kSettingWake | kSettingRadioMode)) != 0) {
    *last = Settle(transfer, kShowListingBits, ParseShowCommand(link, nullptr), kShowListingGives);
  } else if ((pending & kSettingName) != 0) {
    *last = Settle(transfer, kSettingName, NameCommand(link, settings.deviceName, mode));
  } else if ((pending & kSettingSerialNumber) != 0) {
    *last = Settle(transfer, kSettingSerialNumber, SNCommand(link, settings.serialNumber, mode));
  } else if ((pending & kSettingWake) != 0) {
    *last = Settle(transfer, kSettingWake, WakeCommand(link, &settings.measureInterval, mode));
  } else if ((pending & kSettingPadc) != 0) {
    *last = Settle(transfer, kSettingPadc, PADCCommand(link, &settings.padcHz, mode));
  } else if ((pending & kSettingPorts) != 0) {
    *last = Settle(transfer, kSettingPorts, PortsCommand(link, settings.ports, mode));
  } else if ((pending & kSettingTraits) != 0) {
    *last =
        Settle(transfer, kSettingTraits, reading ? TraitCommand(link, &settings.traits, mode) : 0);
  } else if ((pending & kSettingRadioMode) != 0) {
    *last = Settle(transfer, kSettingRadioMode, RmodeCommand(link, &settings.radioMode, mode));
  } else if ((pending & kSettingRadioBits) != 0) {
    if (reading && TraitRadioState(link) == 0) {
      *last = Settle(transfer, kSettingRadioBits, kNoRadioTraits);  // the traits say: no radio
    } else {
      uint32_t bits = pending;
      *last = MSRadioCommand(link, &settings.radioChannel, &settings.radioSubChannel,
                             settings.radioVersion, mode, &bits);
      transfer->pending &= ~kSettingRadioBits;
      transfer->done |= bits & kSettingRadioBits;
      if (*last < 0 && !Lacks(*last)) transfer->failed |= pending & kSettingRadioBits & ~bits;
    }
  } else if ((pending & kSettingDataParameter) != 0) {
    *last = Settle(transfer, kSettingDataParameter,
                   DataParameterCommand(link, &settings.dataParameter, mode));
  } else if ((pending & kSettingBuild) != 0) {
    *last = Settle(transfer, kSettingBuild, VoroBuildCommand(link, settings.buildInfo, mode));
  } else if ((pending & kSettingAdc30) != 0) {
    *last = Settle(transfer, kSettingAdc30,
                   ADCcalCommand(link, settings.adc30First, settings.adc30Second, 1, mode));
  } else if ((pending & kSettingAdc15) != 0) {
    *last = Settle(transfer, kSettingAdc15,
                   ADCcalCommand(link, settings.adc15First, settings.adc15Second, 2, mode));
  }
}

}  // namespace

int DeviceSettings(Solum_Protocol* link, LoggerSettings* record, uint32_t* mask, int mode,
                   uint32_t* refused) {
  if (link == nullptr || record == nullptr || mask == nullptr) return kMissingArgument;
  if (mode != kReadFromLogger && mode != kWriteToLogger) return kOutOfRange;
  const uint32_t wanted = *mask;
  Transfer transfer{link, mode, wanted, 0};
  if (mode == kWriteToLogger) {
    link->settings = *record;
  } else if (link->settings.version == 0) {
    transfer.pending |= kSettingIdentity;
  } else {
    transfer.done |= kSettingIdentity;
  }
  // The traits tell whether there is a radio to ask.
  if (mode == kReadFromLogger && (transfer.pending & kSettingRadioBits) != 0) {
    transfer.pending |= kSettingTraits;
  }

  int result = 1;
  int last = 0;
  uint32_t previous = 0;
  int saved = 1;
  uint32_t reconnects = 0;
  for (;;) {
    if (last == kEchoedCommand || last == kRelayActive || last == kEmptyName) {
      result = last;
      break;
    }
    if (last < 0) {
      result = kPartlyDone;
      HostWait(link->context.clock, kFailurePauseMs);
    }
    bool repeat = false;
    if (last == kNoAnswer) {
      if (reconnects >= link->tries) {
        result = kNoAnswer;
        break;
      }
      ++reconnects;
      const int r = DeviceLogin(link, link->params.deviceName, &link->params.baudCode);
      if (r == kNotListening) {
        result = kNoAnswer;
        break;
      }
      if (r > 0) {
        link->log.Write(VoroLog::kVerbose, "******", "DeviceSettings re-connected to device");
        // Run the command that found no one listening again.
        transfer.pending = previous;
        result = saved;
      }
      repeat = true;
    }
    if (!repeat) {
      // Done, or no command took a bit away.
      if (transfer.pending == 0 || transfer.pending == previous) break;
      previous = transfer.pending;
      saved = result;
      reconnects = 0;
    }
    bool tooOld = false;
    RunNext(&transfer, &last, &tooOld);
    if (tooOld) return kUnsupportedKind;
  }

  if (transfer.done == 0 && result == 1 && wanted != 0) result = kNotSupported;
  *mask = transfer.done;
  if (refused != nullptr) {
    *refused = transfer.failed & wanted & ~transfer.done & ~(kSettingIdentity | kSettingTraits);
  }
  if (mode == kReadFromLogger) {
    link->settings.validMask |= transfer.done;
    *record = link->settings;
  }
  return result;
}

}  // namespace vorobsl
