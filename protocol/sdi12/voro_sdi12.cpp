/*
 * Talks to an SDI-12 sensor through a logger link's serial port, using one shared answer buffer.
 * SDISendCommand frames every exchange: it sends a wake character, pauses, purges, and has
 * SendOnce write the command, wait for CR and read the reply. On silence it probes the bus with
 * "?!" and gives the command one more pass. Send wraps it with a fixed-size reply buffer for the
 * sensor operations. SDIGetSensorVersion stores the address, identity and version, and
 * SDIGetSensorCalibration depends on that version, so SDIGetSensorSettings calls them in that
 * order.
 */
#include "protocol/sdi12/voro_sdi12.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "host/wait.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

namespace {

constexpr uint32_t kLeadInPauseMs = 25;
constexpr uint32_t kReplyTimeoutMs = 1200;
constexpr int kRecoveryBreaks = 3;
constexpr uint32_t kRecoveryBreakPauseMs = 30;
constexpr uint32_t kAddressQueryTimeoutMs = 500;
constexpr size_t kCommandMax = 68;  // "?X5", a whole calibration, "!"

// Identification reply: address, SDI-12 version (2), vendor (8), model (6),
// sensor version (3), then whatever the sensor adds.
constexpr size_t kIdentityStart = 3;
// 1 address + 2 SDI-12 version + 8 vendor + 6 model = 17, where the three sensor version digits
// begin; the identity begins after 1 + 2 = 3 characters.
constexpr size_t kVersionStart = 17;
constexpr size_t kVersionDigits = 3;

}  // namespace

VoroSDI12::VoroSDI12(const VoroLog& sdiLog, Solum_Protocol* sdiLink) : log(sdiLog), link(sdiLink) {}

void VoroSDI12::Log(const char* format, ...) const {
  // Returns before any formatting when verbose logging is off; longer messages are cut to 511
  // characters.
  if (!log.Enabled(VoroLog::kVerbose)) return;
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // Passing the finished text through "%s" keeps percent signs in a sensor reply from being read
  // as format directives.
  log.Write(VoroLog::kVerbose, kSdiModule, "%s", message);
}

// Writes text, waits up to timeoutMs for the reply's CR and reads what came
// into answer. 0, or the serial layer's code (logged).
int VoroSDI12::SendOnce(const char* text, uint32_t timeoutMs, SentLine sentLine, size_t* received) {
  *received = 0;
  size_t written = 0;
  int r = VSWrite(link, text, std::strlen(text), &written);
  if (r < 0) {
    Log("SDISendCommand got unexpected response (%d) from VCommWrite", r);
    return r;
  }
  if (sentLine == SentLine::kLogged) Log("SDISendCommand sent \"%s\"", text);
  // A time-out is no error: the reply may just lack its CR.
  r = VSWait(link, timeoutMs, '\r');
  if (r < 0) {
    Log("SDISendCommand got unexpected response (%d) from VCommWait", r);
    return r;
  }
  // Up to kSdiAnswerMax bytes are read, so the terminating NUL below can land at
  // answer[kSdiAnswerMax].
  r = VSRead(link, answer, kSdiAnswerMax, received);
  if (r < 0) {
    Log("SDISendCommand got unexpected response (%d) from VCommRead", r);
    return r;
  }
  answer[*received] = '\0';
  return 0;
}

int VoroSDI12::SDISendCommand(const char* command, char* callerAnswer, size_t* capacity,
                              uint32_t* elapsedMs) {
  const uint32_t start = link->context.clock.Milliseconds();
  size_t received = 0;
  int result = 1;
  size_t written = 0;
  // At most two passes run. If pass 0 is silent and "?!" is answered, pass 1 follows; if pass 1 is
  // also silent, the result is kLastAttemptSilent. Any serial error ends the loop at once.
  for (int pass = 0;; ++pass) {
    VSWrite(link, "|", 1, &written);  // wakes the comm device; its answer does not matter
    EnginePause(link->context, kLeadInPauseMs);
    // Purging after the wake character drops anything it stirred up, so the read sees only the
    // command's reply.
    VSPurge(link, 1);
    answer[0] = '\0';
    result = SendOnce(command, kReplyTimeoutMs, SentLine::kLogged, &received);
    if (result < 0) break;
    if (received > 0) {
      Log("SDISendCommand recieved \"%s\"", answer);
      result = 1;
      break;
    }
    // The second silent pass ends here without probing the bus again.
    if (pass == 1) {
      result = kLastAttemptSilent;
      break;
    }
    // Silence: is a sensor on the bus at all? If it answers the address
    // query, the command gets one more chance.
    for (int i = 0; i < kRecoveryBreaks; ++i) {
      VSWrite(link, "|", 1, &written);
      HostWait(link->context.clock, kRecoveryBreakPauseMs);
    }
    VSPurge(link, 1);
    answer[0] = '\0';
    result = SendOnce("?!", kAddressQueryTimeoutMs, SentLine::kUnlogged, &received);
    if (result < 0) break;
    // Silence to the address query means no sensor answers on the bus, so the command is not
    // retried.
    if (received == 0) {
      result = kNoAnswer;
      break;
    }
  }
  if (elapsedMs != nullptr) *elapsedMs = link->context.clock.Milliseconds() - start;
  const bool copy = callerAnswer != nullptr && capacity != nullptr && *capacity > 0;
  // On failure the caller's text is emptied and capacity set to 0, so no earlier contents look
  // like a reply.
  if (result < 0) {
    if (copy) callerAnswer[0] = '\0';
    if (capacity != nullptr) *capacity = 0;
    return result;
  }
  if (copy) {
    // capacity now holds the copied length instead of the buffer size. A copy shorter than
    // received means the reply was cut, and the lost byte count is logged. The return value is
    // still received.
    CopyText(callerAnswer, *capacity, answer);
    *capacity = std::strlen(callerAnswer);
    if (*capacity < received) {
      Log("DeviceCommand got %d more bytes than expected (%s)",
          static_cast<int>(received - *capacity), command);
    }
  }
  return static_cast<int>(received);
}

int VoroSDI12::Send(const char* command, char (&reply)[kSdiAnswerMax]) {
  size_t capacity = sizeof reply;
  uint32_t elapsedMs = 0;
  return SDISendCommand(command, reply, &capacity, &elapsedMs);
}

int VoroSDI12::SDIGetSensorVersion() {
  char reply[kSdiAnswerMax];
  const int r = Send("?I!", reply);
  if (r < 0) {
    Log("SDIGetSensorVersion recieved error %i", r);
    return r;
  }
  // Success implies received > 0, so reply[0] is the replying sensor's address.
  address = reply[0];
  CopyLine(identity, sizeof identity, SkipAtMost(reply, kIdentityStart));
  // Digits are read until the first non-digit, at most three: "123" gives 123, "12a" gives 12, and
  // no digits give 0.
  const char* digits = SkipAtMost(reply, kVersionStart);
  version = 0;
  for (size_t i = 0; i < kVersionDigits && std::isdigit(static_cast<unsigned char>(digits[i])); ++i)
    version = version * 10 + static_cast<uint32_t>(digits[i] - '0');
  Log("SDIGetSensorVersion found sensor info: %s", identity);
  return static_cast<int>(version);
}

int VoroSDI12::SDISetSensorAddress(char newAddress) {
  char command[8];
  std::snprintf(command, sizeof command, "?A%c!", newAddress);
  char reply[kSdiAnswerMax];
  const int r = Send(command, reply);
  if (r < 0) {
    Log("SDISetSensorAddress recieved error %i", r);
    return r;
  }
  // The change counts only when the reply starts with the new address.
  if (reply[0] == newAddress) {
    Log("SDISetSensorAddress successfully set sensor address to '%c'", newAddress);
    return 1;
  }
  Log("SDISetSensorAddress could not set sensor address to '%c'", newAddress);
  return kNotUnderstood;
}

int VoroSDI12::SDIGetSensorCalibration() {
  // version comes from an earlier SDIGetSensorVersion. Below kSdiFirstCalibratedVersion nothing is
  // sent and 0 is returned.
  if (version < kSdiFirstCalibratedVersion) {
    Log("SDIGetSensorCalibration no calibration for version %i", static_cast<int>(version));
    return 0;
  }
  char reply[kSdiAnswerMax];
  const int r = Send("?X4!", reply);
  if (r < 0) {
    Log("SDIGetSensorCalibration recieved error %i", r);
    return r;
  }
  // The reply starts with the sensor's address, sometimes followed by a blank.
  const char* text = SkipAtMost(reply, 1);
  // Only one blank is skipped.
  if (std::isspace(static_cast<unsigned char>(*text))) ++text;
  CopyLine(calibration, kSdiCalibrationMax + 1, text);
  Log("SDIGetSensorCalibration found calibration \"%s\"", calibration);
  return 1;
}

int VoroSDI12::SDISetSensorCalibration(const char* text) {
  // A null text resends the calibration stored by SDIGetSensorCalibration.
  const char* value = text != nullptr ? text : calibration;
  if (value[0] == '\0') {
    Log("SDISetSensorCalibration doesn't have a valid calibration string");
    return 0;
  }
  char command[kCommandMax + 1];
  // kCommandMax 68 less "?X5" and "!" leaves room for 64 calibration characters.
  if (std::snprintf(command, sizeof command, "?X5%s!", value) >= static_cast<int>(sizeof command))
    return kOutOfRange;  // cut short, the command would lose its "!"
  char reply[kSdiAnswerMax];
  const int r = Send(command, reply);
  if (r < 0) {
    Log("SDISetSensorCalibration recieved error %i", r);
    return r;
  }
  // Any "OK" anywhere in the reply counts as acceptance.
  if (Contains(reply, "OK")) {
    Log("SDISetSensorCalibration successfully set sensor calibration to \"%s\"", value);
    return 1;
  }
  Log("SDISetSensorCalibration could not set sensor calibration to \"%s\"", value);
  return kNotUnderstood;
}

int VoroSDI12::SDIGetSensorSettings() {
  const int r = SDIGetSensorVersion();
  if (r < 0) return r;
  const int c = SDIGetSensorCalibration();
  // A calibration result of 0 (none for this version) still counts as success.
  return c < 0 ? c : 1;
}

}  // namespace vorobsl
