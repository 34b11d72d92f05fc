/*
 * Configures the radio module directly through its AT command mode. Rq7Config enters the mode with
 * "+++", then either writes channel and sub-channel and stores them with ATWR, or reads channel,
 * sub-channel and version, and always finishes by leaving with ATCN. Each value goes through
 * AtWriteValue or AtReadValue, which record into a shared AtRun what was done, a weighted sum of
 * what failed and the last transport error. Rq7Config turns that run into the returned code and
 * the bits.
 */
#include "protocol/logger/radio_at_mode.h"

#include <cstdio>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/radio_values.h"

namespace vorobsl {

namespace {

constexpr uint32_t kAtEnterTimeoutMs = 1500;
constexpr uint32_t kAtTimeoutMs = 1000;
constexpr uint32_t kAtSaveTimeoutMs = 2000;
constexpr uint32_t kAtLeavePauseMs = 100;

// What one Rq7Config call has achieved so far; failures weighs rch 1, rsch 2,
// rver 4 and the save 8.
struct AtRun {
  Solum_Protocol* link;
  // Stays 1 unless a command returns a negative code, which is then kept here.
  int result = 1;
  // Setting bits of the values confirmed or read.
  uint32_t done = 0;
  int failures = 0;
};

// Sends the value as hexadecimal, e.g. channel 5 as "ATHP5" and sub-channel 4660 as "ATDT1234";
// only an answer holding "OK" marks it done. A zero result or a missing "OK" adds the weight but
// leaves run->result as it was.
void AtWriteValue(AtRun* run, uint32_t bit, int weight, const char* format, int32_t value) {
  Solum_Protocol* link = run->link;
  char command[32];
  std::snprintf(command, sizeof command, format, static_cast<unsigned>(value));
  CommandAnswer<32> answer;
  const int r = Ask(link, command, 'K', kAtTimeoutMs, &answer);
  if (r > 0 && Contains(answer.text, "OK")) {
    link->log.Write(VoroLog::kVerbose, link->name, "Rq7Config set %s to %d (%u ms)",
                    RadioValueName(bit), value, answer.elapsedMs);
    run->done |= bit;
    return;
  }
  run->failures += weight;
  if (r < 0) run->result = r;
}

void AtReadValue(AtRun* run, uint32_t bit, int weight, const char* command, int32_t* number,
                 char* version) {
  Solum_Protocol* link = run->link;
  CommandAnswer<32> answer;
  // A transport error only adds the weight; unlike in a write, its code is not kept in
  // run->result.
  if (Ask(link, command, '\r', kAtTimeoutMs, &answer) < 0) {
    run->failures += weight;
    return;
  }
  const VoroLog& log = link->log;
  const char* name = RadioValueName(bit);
  bool found = false;
  if (version != nullptr) {
    char word[sizeof LoggerSettings::radioVersion];
    // At most 8 characters, which with the terminator fit word and the 9-byte version field.
    found = std::sscanf(answer.text, "%8s", word) == 1;
    if (found) {
      CopyText(version, sizeof word, word);
      log.Write(VoroLog::kVerbose, link->name, "Rq7Config found rver %s (%u ms)", version,
                answer.elapsedMs);
    }
  } else {
    unsigned scanned = 0;
    // The answer is read as hexadecimal, e.g. "1234" as 4660.
    found = std::sscanf(answer.text, "%x", &scanned) == 1;
    if (found) {
      *number = static_cast<int32_t>(scanned);
      log.Write(VoroLog::kVerbose, link->name, "Rq7Config found %s %d (%u ms)", name, *number,
                answer.elapsedMs);
    }
  }
  if (found) {
    run->done |= bit;
    return;
  }
  log.Write(VoroLog::kVerbose, link->name, "Rq7Config could not find %s (%u ms)", name,
            answer.elapsedMs);
  run->failures += weight;
}

}  // namespace

int Rq7Config(Solum_Protocol* link, int32_t* channel, int32_t* subChannel, char* version, int mode,
              uint32_t* bits) {
  if (bits == nullptr) return kMissingArgument;
  const uint32_t start = link->context.clock.Milliseconds();
  const VoroLog& log = link->log;
  CommandAnswer<32> answer;
  int r = Ask(link, "+++", 'K', kAtEnterTimeoutMs, &answer);
  // Every failed entry returns kNoRadioTraits; the log line shows Ask's own code when that code
  // was not positive.
  if (r <= 0 || !Contains(answer.text, "OK")) {
    log.Write(VoroLog::kErrors, link->name,
              "Rq7Config failed to get into AT command mode: %d (%u ms)",
              r <= 0 ? r : kNoRadioTraits, answer.elapsedMs);
    *bits = 0;
    return kNoRadioTraits;
  }

  const uint32_t wanted = *bits;
  AtRun run{link};
  if (mode == kWriteToLogger) {
    if ((wanted & kSettingRadioChannel) != 0 && channel != nullptr) {
      AtWriteValue(&run, kSettingRadioChannel, 1, "ATHP%X\r", *channel);
    }
    if ((wanted & kSettingRadioSubChannel) != 0 && subChannel != nullptr) {
      AtWriteValue(&run, kSettingRadioSubChannel, 2, "ATDT%X\r", *subChannel);
    }
    // Stored whatever was asked: the module keeps its settings only when told to.
    r = Ask(link, "ATWR\r", 'K', kAtSaveTimeoutMs, &answer);
    if (r > 0 && Contains(answer.text, "OK")) {
      log.Write(VoroLog::kVerbose, link->name, "Rq7Config saved configuration (%u ms)",
                answer.elapsedMs);
      // A confirmed save resets result to 1, so an earlier transport error from a value shows up
      // only in failures.
      run.result = 1;
    } else {
      run.failures += 8;
      if (r < 0) run.result = r;
    }
  } else {
    if ((wanted & kSettingRadioChannel) != 0 && channel != nullptr) {
      AtReadValue(&run, kSettingRadioChannel, 1, "ATHP\r", channel, nullptr);
    }
    if ((wanted & kSettingRadioSubChannel) != 0 && subChannel != nullptr) {
      AtReadValue(&run, kSettingRadioSubChannel, 2, "ATDT\r", subChannel, nullptr);
    }
    if ((wanted & kSettingRadioVersion) != 0 && version != nullptr) {
      AtReadValue(&run, kSettingRadioVersion, 4, "ATVR\r", nullptr, version);
    }
  }

  // Leaving command mode is tried after every run; if it fails, its code is returned instead of
  // the run's, though bits still reports what was done.
  r = Ask(link, "ATCN\r", 'K', kAtTimeoutMs, &answer);
  if (r <= 0 || !Contains(answer.text, "OK")) {
    const int code = r <= 0 ? r : kNotSupported;
    log.Write(VoroLog::kErrors, link->name,
              "Rq7Config failed to get out of AT command mode: %d (%u ms)", code, answer.elapsedMs);
    *bits = run.done;
    return code;
  }
  // Example: channel and sub-channel both unconfirmed and the save confirmed give failures 3, done
  // 0 and result 1, so a write returns kNotUnderstood; with only the channel confirmed it returns
  // kPartlyDone.
  if (run.result < 0 || run.failures != 0) {
    if (run.done != 0) {
      run.result = kPartlyDone;
    } else if (mode == kWriteToLogger && run.result > 0) {
      run.result = kNotUnderstood;  // a stored configuration is no confirmed setting
    }
    log.Write(VoroLog::kErrors, link->name, "Rq7Config failed with error %d and %d (%u ms)",
              run.result, run.failures, link->context.clock.Milliseconds() - start);
  }
  *bits = run.done;
  // The pause follows only a clean exit from command mode.
  EnginePause(link->context, kAtLeavePauseMs);
  return run.result;
}

}  // namespace vorobsl
