#include "protocol/logger/erase_data.h"

#include <cstring>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/identification.h"
#include "protocol/logger/settings_commands.h"

namespace vorobsl {

namespace {

constexpr uint32_t kEraseTimeoutMs = 6000;
constexpr size_t kIdentityLength = sizeof LoggerSettings::deviceName - 1;

}  // namespace

int EraseData(Solum_Protocol* link) {
  const VoroLog& log = link->log;
  char identity[kIdentityLength + 1] = {};
  // Older firmware ends its erase question with "!" instead of the prompt.
  char terminator = '>';
  int r = 0;
  if (link->settings.newFirmware) {
    r = NameCommand(link, identity, kReadFromLogger);
  } else {
    r = ParseShowCommand(link, identity);
    terminator = '!';
  }
  // A logger without a name answers the name query with nothing. When no name
  // was known for it either (new firmware found in its bootloader, with no
  // settings to give back), the two agree: it is the logger logged in to.
  const bool bothNameless = r == kEmptyName && link->settings.deviceName[0] == '\0';
  if (r <= 0 && !bothNameless) {
    log.Write(VoroLog::kErrors, link->name,
              "EraseData failed checking the identity of device (error %d)", r);
    return kIdentityMismatch;
  }
  if (std::strncmp(identity, link->settings.deviceName, kIdentityLength) != 0) {
    log.Write(VoroLog::kErrors, link->name, "EraseData: Identity mismatch. Class: %s, Device: %s",
              link->settings.deviceName, identity);
    return kIdentityMismatch;
  }

  CommandAnswer<32> answer;
  int result = Ask(link, "yes\r", terminator, kEraseTimeoutMs, &answer);
  if (result > 0) {
    if (Contains(answer.text, "OK")) {
      log.Write(VoroLog::kVerbose, link->name, "InitializeDevice erased device data (%u ms)",
                answer.elapsedMs);
      return 1;
    }
    result = Contains(answer.text, "DataFlash FAIL") ? kDataFlashFail : kNotUnderstood;
  } else if (result == kErrorAnswer || result == kLastAttemptSilent || result == kNoAnswer) {
    result = kDataFlashFail;  // a logger busy failing to erase does not answer sensibly
  }
  if (result == kDataFlashFail) {
    log.Write(VoroLog::kErrors, link->name, "EraseData failed due to a broken DataFlash (%u ms)",
              answer.elapsedMs);
  } else {
    log.Write(VoroLog::kErrors, link->name, "EraseData failed with error %d (%u ms)", result,
              answer.elapsedMs);
  }
  return result;
}

}  // namespace vorobsl
