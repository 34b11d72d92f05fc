/*
 * Reads and writes the logger's radio values. MSRadioCommand checks the radio capability, hands an
 * older Tz3 over to Rq7Config inside a "term" pass-through, and otherwise relays "set -<name>" and
 * "get -<name>" through WriteRadioValue and ReadRadioValue. Those retry up to link->tries times
 * and record into a shared RadioRun what was done, which bits failed and the last result code.
 * MSRadioCommand then turns the run into its return value and the bits. TraitRadioState only reads
 * the cached trait word.
 */
#include "protocol/logger/radio_commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/radio_at_mode.h"
#include "protocol/logger/radio_values.h"

namespace vorobsl {

namespace {

constexpr uint32_t kRadioTimeoutMs = 2000;
constexpr uint32_t kPassThroughPauseMs = 500;
constexpr uint32_t kTermTimeoutMs = 1000;
constexpr uint32_t kMaximumChannel = 6;
constexpr uint32_t kMaximumSubChannel = 0xFFFF;
constexpr size_t kVersionDigits = 4;

// True only for exactly four hexadecimal digits: "1A2F" passes, while "1A2" and "1A2G" do not.
bool IsRadioVersion(const char* word) {
  if (std::strlen(word) != kVersionDigits) return false;
  for (const char* c = word; *c != '\0'; ++c) {
    if (!std::isxdigit(static_cast<unsigned char>(*c))) return false;
  }
  return true;
}

// What one MSRadioCommand call has achieved so far.
struct RadioRun {
  Solum_Protocol* link;
  int result = 1;
  uint32_t done = 0;
  // A set of setting bits, not a weighted sum.
  uint32_t failed = 0;
};

// The value goes out in hexadecimal, e.g. sub-channel 4660 as "set -rsch 1234". With link->tries
// at 0 nothing is sent and the bit lands in neither done nor failed.
void WriteRadioValue(RadioRun* run, uint32_t bit, int32_t value) {
  Solum_Protocol* link = run->link;
  const char* name = RadioValueName(bit);
  char command[32];
  std::snprintf(command, sizeof command, "set -%s %X\r", name, static_cast<unsigned>(value));
  const int before = run->result;
  bool failed = false;
  for (uint32_t attempt = 0; attempt < link->tries; ++attempt) {
    CommandAnswer<32> answer;
    const int r = Ask(link, command, '>', kRadioTimeoutMs, &answer);
    if (r < 0) {
      failed = true;
      run->result = r;
      continue;
    }
    if (!Contains(answer.text, "OK")) {  // a Tz3 says "OK\r\rOK"
      failed = true;
      continue;
    }
    link->log.Write(VoroLog::kVerbose, link->name, "MSRadioCommand set %s to %d (%u ms)", name,
                    value, answer.elapsedMs);
    run->done |= bit;
    failed = false;
    run->result = before;  // a value set in the end leaves no failure behind
    break;
  }
  if (failed) run->failed |= bit;
}

// Reads the version (into version) or a channel (into number).
void ReadRadioValue(RadioRun* run, uint32_t bit, int32_t* number, char* version) {
  Solum_Protocol* link = run->link;
  const char* name = RadioValueName(bit);
  const bool isVersion = bit == kSettingRadioVersion;
  const uint32_t maximum = bit == kSettingRadioChannel ? kMaximumChannel : kMaximumSubChannel;
  char query[16];
  std::snprintf(query, sizeof query, "get -%s\r", name);
  const uint32_t start = link->context.clock.Milliseconds();
  const int before = run->result;
  bool failed = false;
  for (uint32_t attempt = 0; attempt < link->tries; ++attempt) {
    CommandAnswer<32> answer;
    const int r = Ask(link, query, '>', kRadioTimeoutMs, &answer);
    // A bare prompt sets result 0 and retries; for the version this alone does not mark the value
    // failed.
    if (r == kPromptOnly) {
      run->result = 0;
      if (!isVersion) failed = true;
      continue;
    }
    if (r < 0) {
      failed = true;
      run->result = r;
      continue;
    }
    // No radio fitted: no further attempt is made, and MSRadioCommand then skips the channel
    // queries.
    if (Contains(answer.text, "No Radio")) {
      run->result = kNoRadio;
      failed = true;
      break;
    }
    // The value follows the "OK" and its line end.
    const char* k = std::strchr(answer.text, 'K');
    // Scanning starts at most two characters on from the first 'K', the end of the "OK"; without a
    // 'K' the whole answer is scanned.
    const char* value = k != nullptr ? SkipAtMost(k, 2) : answer.text;
    if (isVersion) {
      char word[sizeof LoggerSettings::radioVersion];
      if (std::sscanf(value, "%8s", word) != 1) {
        failed = true;
        continue;
      }
      if (std::strncmp(word, "00", 2) == 0) {  // the logger's way of saying "no module"
        run->result = kNoRadio;
        failed = true;
        version[0] = '\0';
        break;
      }
      // A word that is not four hexadecimal digits is retried without being marked failed; if
      // every try gives one, the version is neither done nor failed.
      if (!IsRadioVersion(word)) continue;
      CopyText(version, sizeof word, word);
      link->log.Write(VoroLog::kVerbose, link->name, "MSRadioCommand found rver %s (%u ms)",
                      version, answer.elapsedMs);
    } else {
      unsigned scanned = 0;
      if (std::sscanf(value, "%x", &scanned) != 1) {
        failed = true;
        continue;
      }
      // Likewise a number above the maximum, e.g. channel 7, is retried and never marked failed.
      if (scanned > maximum) continue;
      *number = static_cast<int32_t>(scanned);
      link->log.Write(VoroLog::kVerbose, link->name, "MSRadioCommand found %s %d (%u ms)", name,
                      *number, answer.elapsedMs);
    }
    run->done |= bit;
    failed = false;
    run->result = before;
    break;
  }
  if (failed) {
    run->failed |= bit;
    link->log.Write(VoroLog::kVerbose, link->name, "MSRadioCommand could not find %s (%u ms)", name,
                    link->context.clock.Milliseconds() - start);
  }
}

}  // namespace

int MSRadioCommand(Solum_Protocol* link, int32_t* channel, int32_t* subChannel, char* version,
                   int mode, uint32_t* bits) {
  if (bits == nullptr) return kMissingArgument;
  const LoggerSettings& settings = link->settings;
  if ((settings.capabilities & kCapRadio) == 0) {
    *bits = 0;
    return kNotSupported;
  }
  if (!settings.newFirmware) {
    if (settings.model != kLoggerTz3) {
      *bits = 0;
      return kNoAnswer;  // only the Tz3 passes bytes through to its module
    }
    size_t written = 0;
    VSWrite(link, "term\r", 5, &written);  // into pass-through; the module does not answer it
    EnginePause(link->context, kPassThroughPauseMs);
    const int result = Rq7Config(link, channel, subChannel, version, mode, bits);
    EnginePause(link->context, kPassThroughPauseMs);
    // The second "term" ends the pass-through; its result is ignored and Rq7Config's result is
    // returned.
    DeviceCommand(link, "term\r", '>', kTermTimeoutMs, nullptr, nullptr, nullptr);
    return result;
  }

  const uint32_t start = link->context.clock.Milliseconds();
  const uint32_t wanted = *bits;
  RadioRun run{link};
  if (mode == kWriteToLogger) {
    if ((wanted & kSettingRadioChannel) != 0 && channel != nullptr) {
      WriteRadioValue(&run, kSettingRadioChannel, *channel);
    }
    if ((wanted & kSettingRadioSubChannel) != 0 && subChannel != nullptr) {
      WriteRadioValue(&run, kSettingRadioSubChannel, *subChannel);
    }
  } else {
    // The version is read first, so a logger that reports no radio spares the channel queries.
    if ((wanted & kSettingRadioVersion) != 0 && version != nullptr) {
      ReadRadioValue(&run, kSettingRadioVersion, nullptr, version);
    }
    if ((wanted & kSettingRadioChannel) != 0 && channel != nullptr && run.result != kNoRadio) {
      ReadRadioValue(&run, kSettingRadioChannel, channel, nullptr);
    }
    if ((wanted & kSettingRadioSubChannel) != 0 && subChannel != nullptr &&
        run.result != kNoRadio) {
      ReadRadioValue(&run, kSettingRadioSubChannel, subChannel, nullptr);
    }
  }

  const VoroLog& log = link->log;
  // Results 0 and kNoRadio with nothing done mean no radio answered, and they are returned
  // unchanged; otherwise any failure becomes kPartlyDone when something was done.
  if ((run.result != 0 && run.result != kNoRadio) || run.done != 0) {
    if (run.result < 0 || run.failed != 0) {
      // Example: a write whose channel never got "OK" and hit no transport error leaves result 1,
      // done 0 and failed 1, so kNotUnderstood is returned.
      if (run.done != 0) {
        run.result = kPartlyDone;
      } else if (mode == kWriteToLogger && run.result > 0) {
        run.result = kNotUnderstood;  // never confirmed is not set, though no answer was an error
      }
      log.Write(VoroLog::kErrors, link->name,
                "MSRadioCommand failed with error %d setting %u (%u ms)", run.result, run.failed,
                link->context.clock.Milliseconds() - start);
    }
  } else {
    log.Write(VoroLog::kVerbose, link->name, "MSRadioCommand couldn't find a radio (%u ms)",
              link->context.clock.Milliseconds() - start);
  }
  *bits = run.done;
  return run.result;
}

int TraitRadioState(const Solum_Protocol* link) {
  // The radio bit counts only beside kTraitsKnown: a trait word of 0x0001 alone still gives -1.
  const int32_t traits = link->settings.traits;
  if ((traits & kTraitsKnown) == 0) return -1;
  return (traits & kTraitRadio) != 0 ? 1 : 0;
}

}  // namespace vorobsl
