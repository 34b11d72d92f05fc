/*
 * Sends one text command to a logger and reads its answer, with up to link->tries attempts. Each
 * attempt purges the port, writes the command, waits for the terminator or the time-out, and reads
 * into the link's answer buffer. A serial error or an echoed command ends the loop at once, while
 * silence or an error answer leads to another attempt. The last attempt's outcome becomes the
 * result; the text is then copied into the caller's buffer and checked for a prompt-only answer.
 */
#include "protocol/logger/device_command.h"

#include <cstring>

#include "host/result_codes.h"
#include "host/wait.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"

namespace vorobsl {

namespace {

constexpr uint32_t kEmptyReadPauseMs = 50;

// An answer counts as an error when it holds "ERROR", "Unsupported" or any '?'.
bool IsErrorAnswer(const char* text) {
  return Contains(text, "ERROR") || std::strchr(text, '?') != nullptr ||
         Contains(text, "Unsupported");
}

void LogSerialFailure(const Solum_Protocol* link, int code, const char* step) {
  link->log.Write(VoroLog::kVerbose, link->name,
                  "DeviceCommand got unexpected response (%d) from %s", code, step);
}

}  // namespace

int DeviceCommand(Solum_Protocol* link, const char* command, char terminator, uint32_t timeoutMs,
                  char* answer, size_t* answerSize, uint32_t* elapsedMs) {
  const uint32_t start = link->context.clock.Milliseconds();
  // Taken before the argument checks, so the failure path below knows whether the caller's buffer
  // may be written.
  const size_t capacity = answer != nullptr && answerSize != nullptr ? *answerSize : 0;
  size_t got = 0;
  int result = 1;
  // Counts attempts that read nothing; after the loop it tells total silence apart from a silent
  // last attempt.
  uint32_t emptyCount = 0;

  if (link == nullptr || command == nullptr || command[0] == '\0') {
    result = kMissingArgument;
  } else if (!link->answerBuffer) {
    result = kOutOfMemory;
  } else {
    char* const received = link->answerBuffer.get();
    const size_t length = std::strlen(command);
    for (uint32_t attempt = 1; attempt <= link->tries; ++attempt) {
      VSPurge(link, 1);
      received[0] = '\0';
      size_t written = 0;
      int r = VSWrite(link, command, length, &written);
      if (r < 0) {
        LogSerialFailure(link, r, "VCommWrite");
        result = r;
        break;
      }
      // The terminator or a time-out: either way, read what came.
      r = VSWait(link, timeoutMs + link->config.extraWaitMs, terminator);
      if (r < 0) {
        LogSerialFailure(link, r, "VCommWait");
        result = r;
        break;
      }
      r = VSRead(link, received, kReadBufferSize, &got);
      if (r < 0) {
        LogSerialFailure(link, r, "VCommRead");
        result = r;
        break;
      }
      if (got == 0) {
        ++emptyCount;
        HostWait(link->context.clock, kEmptyReadPauseMs);
        // Remains the result only when this was the last attempt; a later answer overwrites it.
        result = kLastAttemptSilent;
        continue;
      }
      // Terminates after the received bytes, so the text searches below stop at what this attempt
      // read.
      received[got < kReadBufferSize ? got : kReadBufferSize] = '\0';
      // Hearing our own command means a broken device or an active relay:
      // asking again cannot help.
      if (Contains(received, command)) {
        link->log.Write(VoroLog::kErrors, link->name,
                        "DeviceCommand is hearing echoed commands -- device is broken? Relay "
                        "active?");
        result = kEchoedCommand;
        break;
      }
      if (IsErrorAnswer(received)) {
        result = kErrorAnswer;
        // Another attempt follows; when none is left, kErrorAnswer is returned.
        continue;
      }
      result = 1;
      break;
    }
    // When every attempt was empty, including tries 0 where no attempt is made, the result becomes
    // kNoAnswer instead of kLastAttemptSilent.
    if (emptyCount == link->tries) result = kNoAnswer;
  }

  // Unsigned subtraction keeps the duration right across a wrap of the millisecond counter.
  if (elapsedMs != nullptr) *elapsedMs = link->context.clock.Milliseconds() - start;
  if (result < 0) {
    if (capacity > 0) answer[0] = '\0';
    if (answerSize != nullptr) *answerSize = 0;
    return result;
  }

  const char* received = link->answerBuffer.get();
  if (capacity > 0) {
    // Copies at most capacity - 1 bytes: with capacity 8 and 12 bytes received, answerSize becomes
    // 7 and the 5 bytes left out are logged.
    std::strncpy(answer, received, capacity - 1);
    answer[capacity - 1] = '\0';
    *answerSize = std::strlen(answer);
    if (*answerSize < got) {
      link->log.Write(VoroLog::kVerbose, link->name,
                      "DeviceCommand got %d more bytes than expected (%s)",
                      static_cast<int>(got - *answerSize), command);
    }
  } else if (answerSize != nullptr) {
    *answerSize = 0;
  }
  // Nothing but the prompt: the logger has no value to give.
  if (std::strncmp(received, "\r\r>", 3) == 0) {
    link->log.Write(VoroLog::kVerbose, link->name, "DeviceCommand: device returned empty answer");
    return kPromptOnly;
  }
  return static_cast<int>(got);
}

}  // namespace vorobsl
