/*
 * Identifies the logger on the link and records its model, firmware version and capability bits in
 * the link's LoggerSettings. VerCommand asks "get -ver" and decodes a version line through
 * DecodeIdentificationLine; an error answer instead marks older Tz3 firmware, whose details
 * ParseShowCommand reads from the "show" listing. After identifying a logger from either kind of
 * answer, VerCommand calls ComputeCapabilities, which needs model, newFirmware and version already
 * set. A failed VerCommand clears the identification fields it fills.
 */
#include "protocol/logger/identification.h"

#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "host/wait.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_command.h"

namespace vorobsl {

namespace {

constexpr uint32_t kVersionTimeoutMs = 500;
constexpr uint32_t kShowTimeoutMs = 1000;
constexpr uint32_t kOneCharacterPauseMs = 500;
constexpr int kBareAnswerLimit = 3;
constexpr int32_t kOldestShowVersion = 110;  // older firmware is not supported
constexpr size_t kVersionLineMax = 20;       // characters of the identification line kept

// Indexed by logger model code; LoggerModelName uses kLoggerUnknown's entry for codes outside the
// table.
constexpr const char* kModelNames[] = {
    "Unknown",    "Unknown Logger", "Tz3",     "Tz30",           "Relaymaster",
    "Webmarshal", "Tz3k",           "Generic", "Solum Comm Dev",
};
constexpr int kModelCount = sizeof kModelNames / sizeof kModelNames[0];

void SetModel(LoggerSettings* settings, int model) {
  settings->model = static_cast<int8_t>(model);
  CopyText(settings->modelName, sizeof settings->modelName, LoggerModelName(model));
}

// Decodes an identification line such as "TZ3K 2.04" (versionText already
// holds it): false when it lacks the code, the major or the minor number.
bool DecodeIdentificationLine(LoggerSettings* settings) {
  char code[kVersionLineMax + 1] = {};
  int major = 0;
  int minor = 0;
  int revision = 0;
  static_assert(sizeof code == 21, "the scan below reads at most 20 characters");
  // The two %1d fields split the digits after the dot: "TZ3K 2.04" gives major 2, minor 0 and
  // revision 4, so version 204, while "TZ3K 2.1" scans 3 fields and leaves revision 0, giving 210.
  if (std::sscanf(settings->versionText, "%20s %d.%1d%1d", code, &major, &minor, &revision) < 3) {
    return false;
  }
  settings->version = VersionNumber(major, minor, revision);
  settings->newFirmware = 1;
  // The code is mapped to an instrument model row, and that row's logger model is stored along
  // with its name.
  SetModel(settings, InstrumentModelAt(IdentifyInstrumentModel(code)).loggerModel);
  return true;
}

// The rest of the line of a "label: value" listing, from offset characters
// after the label's start; false when the label is missing.
bool ListingValue(const char* listing, const char* label, size_t offset, char* value, size_t size) {
  const char* found = std::strstr(listing, label);
  if (found == nullptr) return false;
  // offset skips the label and its separator, for example 4 for "ID: "; SkipAtMost stops the skip
  // at the end of a short listing.
  CopyLine(value, size, SkipAtMost(found, offset));
  return true;
}

// Scans one "%d" listing value; a missing label leaves target alone and is no error.
bool ScanListingNumber(const char* listing, const char* label, size_t offset, int* target) {
  char value[32];
  // A missing label returns true, so the value already in target is kept.
  if (!ListingValue(listing, label, offset, value, sizeof value)) return true;
  return std::sscanf(value, "%d", target) == 1;
}

}  // namespace

const char* LoggerModelName(int model) {
  // Negative or too large codes fall back to kLoggerUnknown.
  return kModelNames[model >= 0 && model < kModelCount ? model : kLoggerUnknown];
}

int VerCommand(Solum_Protocol* link, int noShow) {
  LoggerSettings& settings = link->settings;
  // Old Tz3 firmware has no "get -ver", so a logger already known to run it is read through its
  // listing directly.
  if (settings.model == kLoggerTz3 && !settings.newFirmware) {
    return ParseShowCommand(link, nullptr);
  }
  const VoroLog& log = link->log;
  const uint32_t start = link->context.clock.Milliseconds();
  int result = kNotUnderstood;  // stays so when no answer ever holds a whole line
  int bareAnswers = 0;
  // Allows three passes beyond the retry count; bare answers restart the count, at most
  // kBareAnswerLimit times.
  for (uint32_t pass = 0; pass < link->tries + 3; ++pass) {
    CommandAnswer<32> answer;
    const int r = Ask(link, "get -ver\r", '>', kVersionTimeoutMs, &answer);
    const char* text = answer.text;
    // With a single try per command, silence is worth another pass.
    if (link->tries == 1 && r == kNoAnswer) {
      result = kNoAnswer;
      continue;
    }
    // A single character right before the prompt is treated as an echo, and the next pass waits
    // 500 ms before asking again.
    if (text[0] != '\0' && text[1] == '>') {
      result = kEchoedCommand;
      HostWait(link->context.clock, kOneCharacterPauseMs);
      continue;
    }
    if (std::strcmp(text, "\r") == 0 || std::strcmp(text, ">") == 0) {
      result = kNotUnderstood;
      if (++bareAnswers >= kBareAnswerLimit) break;
      // The loop's ++pass turns this into 1, so each bare answer gives a fresh set of passes;
      // kBareAnswerLimit keeps the loop finite.
      pass = 0;  // bare answers do not use up passes
      continue;
    }
    if (r > 0 || r == kErrorAnswer) {
      if (std::strchr(text, '.') != nullptr) {
        // Leading CRs are skipped, and the line is taken only once a following CR shows that it
        // ended; otherwise another pass asks again.
        const char* line = text + std::strspn(text, "\r");
        if (std::strchr(line, '\r') == nullptr) continue;
        // At most 20 characters are kept: "\rTZ3K 2.04\r\r>" stores "TZ3K 2.04".
        CopyLine(settings.versionText, kVersionLineMax + 1, line);
        if (!DecodeIdentificationLine(&settings)) {
          result = kNotUnderstood;
          continue;
        }
        ComputeCapabilities(link);
        log.Write(VoroLog::kVerbose, link->name, "VerCommand found \"%s\" ver %d (%u ms)",
                  settings.versionText, settings.version,
                  link->context.clock.Milliseconds() - start);
        result = 1;
        break;
      }
      // The logger's bootloader is running instead of its application.
      if (std::strchr(text, '+') != nullptr) {
        result = kBootloaderActive;
        break;
      }
      if (std::strchr(text, '$') != nullptr) {
        result = kBootloaderWaiting;
        break;
      }
      // An error answer with no '.', '+' or '$' marks the older Tz3 firmware.
      if (r == kErrorAnswer) {
        // Only the older firmware does not know "get -ver".
        settings.newFirmware = 0;
        SetModel(&settings, kLoggerTz3);
        log.Write(VoroLog::kVerbose, link->name, "VerCommand found Tz3 with old firmware (%u ms)",
                  link->context.clock.Milliseconds() - start);
        if (noShow == 0) ParseShowCommand(link, nullptr);
        ComputeCapabilities(link);
        result = 1;
        break;
      }
      result = kNotUnderstood;
      log.Write(VoroLog::kVerbose, link->name, "VerCommand couldn't deciper \"%s\" (%u ms)", text,
                link->context.clock.Milliseconds() - start);
      continue;
    }
    // Other negative codes are kept as the result, and only kNoAnswer stops further passes.
    result = r;
    if (r == kNoAnswer) break;
  }

  // Clears the fields so that no partial identification remains for ComputeCapabilities or for
  // DisconnectDevice's version test.
  if (result < 0) {
    log.Write(VoroLog::kErrors, link->name, "VerCommand failed with error %d (%u ms)", result,
              link->context.clock.Milliseconds() - start);
    settings.newFirmware = 0;
    settings.model = kLoggerUnknown;
    settings.modelName[0] = '\0';
    settings.versionText[0] = '\0';
    settings.version = 0;
  }
  return result;
}

int ParseShowCommand(Solum_Protocol* link, char* identityOut) {
  LoggerSettings& settings = link->settings;
  const VoroLog& log = link->log;
  // Only a logger identified as a Tz3 with old firmware has this listing.
  if (settings.model != kLoggerTz3 || settings.newFirmware) {
    log.Write(VoroLog::kErrors, link->name,
              "ParseShowCommand doesn't work with devices running \"new\" firmware.");
    return kOutOfRange;
  }
  if (identityOut != nullptr) identityOut[0] = '\0';

  CommandAnswer<180> answer;
  const int r = Ask(link, "show\r", '>', kShowTimeoutMs, &answer);
  const char* listing = answer.text;
  char value[sizeof answer.text];
  static_assert(sizeof settings.deviceName == 9, "the ID scans below read at most 8 characters");
  // Only the ID is wanted; a failed "show" is a failure like any other below.
  if (identityOut != nullptr && r > 0) {
    return ListingValue(listing, "ID:", 4, value, sizeof value) &&
                   std::sscanf(value, "%8s", identityOut) == 1
               ? 1
               : kNotUnderstood;
  }

  // Bit flags for failed fields: 1 ID, 2 version, 4 radio, 8 wake and 16 resets. A label missing
  // from the listing sets no bit, except for the version.
  int errors = 0;
  if (r > 0) {
    if (ListingValue(listing, "ID:", 4, value, sizeof value) &&
        std::sscanf(value, "%8s", settings.deviceName) != 1) {
      errors += 1;
    }
    // Without a readable version line the version already known stays, and
    // the listing counts as failed.
    static_assert(sizeof settings.versionText > kVersionLineMax, "versionText holds 20 characters");
    int major = 0;
    int minor = 0;
    int revision = 0;
    if (ListingValue(listing, "Version:", 9, value, sizeof value) &&
        std::sscanf(value, "%20s", settings.versionText) == 1 &&
        std::sscanf(settings.versionText, "%d.%1d%1d", &major, &minor, &revision) >= 2) {
      settings.version = VersionNumber(major, minor, revision);
    } else {
      errors += 2;
    }
    // Below version 110 the remaining fields are not read and nothing is cleared.
    if (settings.version < kOldestShowVersion) return kUnsupportedKind;

    // Each scan starts from the current value, so a missing label leaves the field as it was.
    int radioMode = static_cast<int>(settings.radioMode);
    if (!ScanListingNumber(listing, "Radio:", 7, &radioMode)) errors += 4;
    settings.radioMode = static_cast<uint32_t>(radioMode);
    int wake = static_cast<int>(settings.measureInterval);
    if (!ScanListingNumber(listing, "Wake:", 6, &wake)) errors += 8;
    settings.measureInterval = static_cast<uint32_t>(wake);
    int resets = link->resetCount;
    if (!ScanListingNumber(listing, "Resets:", 8, &resets)) errors += 16;
    link->resetCount = resets;
  }
  settings.serialNumber[0] = '\0';  // the listing has none

  // Any failed field discards the whole listing: the identity and version fields are cleared and
  // version becomes -1.
  if (r <= 0 || errors != 0) {
    log.Write(VoroLog::kErrors, link->name, "ParseShowCommand failed with errors %d and %d (%u ms)",
              r, errors, answer.elapsedMs);
    settings.deviceName[0] = '\0';
    settings.versionText[0] = '\0';
    settings.version = -1;
    settings.measureInterval = static_cast<uint32_t>(-1);
    settings.radioMode = 0;
    return kNotUnderstood;
  }
  log.Write(VoroLog::kErrors, link->name, "ParseShowCommand found %s:%s:%d:%d:%d (%u ms)",
            settings.deviceName, settings.versionText, static_cast<int>(settings.radioMode),
            static_cast<int>(settings.measureInterval), link->resetCount, answer.elapsedMs);
  return 1;
}

void ComputeCapabilities(Solum_Protocol* link) {
  const LoggerSettings& settings = link->settings;
  const int32_t version = settings.version;
  uint32_t capabilities = 0;
  // Example: a Tz30 at version 112 gets 0x7337 | 0x8840 | 0x80 = 0xFBF7, and at 113 the 0x30000
  // bits are added as well, giving 0x3FBF7.
  switch (settings.model) {
    case kLoggerTz3:
      capabilities = settings.newFirmware ? 0x331F : 0x331C;
      break;
    case kLoggerTz30:
      capabilities = 0x7337;
      if (version >= 113) capabilities |= 0x30000;
      // The 0x8840 and 0x440 additions exclude each other; version 112 and above gets only the
      // first.
      if (version >= 112) {
        capabilities |= 0x8840;
      } else if (version >= 108) {
        capabilities |= 0x440;
      }
      if (version >= 105) capabilities |= 0x80;
      break;
    case kLoggerRelaymaster:
      capabilities = 0x4103;
      if (version >= 109) capabilities |= 0x20000;
      if (version >= 105) capabilities |= 0x80;
      break;
    case kLoggerTz3k:
      capabilities = 0x70BE;
      break;
    case kLoggerCommDevice:
      capabilities = 0x3007;
      break;
    // Any model not listed above gets 0x1005.
    default:
      capabilities = 0x1005;
      break;
  }
  link->settings.capabilities = capabilities;
}

}  // namespace vorobsl
