/*
 * Frames bootloader commands and classifies their answers. Each BSLCommand overload checks its
 * arguments and writes the letter and payload into the host's command buffer; SendFrame completes
 * the frame, sends it, reads the reply and maps it to a result.
 */
#include "bootloader/bsl_command.h"

#include <cstdio>
#include <cstring>

#include "bootloader/voro_bsl_host.h"
#include "host/result_codes.h"
#include "log/voro_log.h"

namespace vorobsl {

namespace {

constexpr uint32_t kAnswerWaitMs = 1000;
constexpr size_t kAnswerChars = kBslAnswerSize - 1;

enum class Form { kWords, kText };

// Appends '.', the checksum and the carriage return to the frame of length
// characters in commandBuffer, sends it and classifies the answer.
int SendFrame(VoroBSLHost* host, size_t length, Form form, char terminator, char* answer,
              uint32_t* elapsedMs) {
  char* frame = host->commandBuffer.get();
  // The checksum counts '.' as well: frame "g" sums 0x2E + 0x67 = 0x95 and goes out as "g.0095\r".
  uint32_t sum = '.';
  for (size_t i = 0; i < length; ++i)
    sum += static_cast<unsigned char>(frame[i]);
  length += std::snprintf(frame + length, kBslBufferSize - length, "%c%04X\r", '.', sum % 0xFFFF);

  VoroSerial* port = &host->port;
  const VoroLog& log = host->log;
  const uint32_t start = port->context.clock.Milliseconds();
  VSPurge(port, 1);
  // The first serial step that fails ends the exchange; a time-out does not.
  size_t got = 0;
  size_t written = 0;
  const char* step = "VCommWrite";
  int error = VSWrite(port, frame, length, &written);
  // Each serial step runs only after the one before it returned non-negative.
  if (error >= 0) {
    step = "VCommWait";
    error = VSWait(port, kAnswerWaitMs, terminator);
  }
  if (error >= 0) {
    step = "VCommRead";
    error = VSRead(port, answer, kAnswerChars, &got);
  }
  if (error >= 0) {
    error = 0;
  } else {
    log.Write(VoroLog::kErrors, kBslModule, "BSLCommand got unexpected response (%d) from %s",
              error, step);
  }
  // Reads stop at kAnswerChars, one short of kBslAnswerSize, which leaves room for this
  // terminator.
  answer[got] = '\0';
  if (got == 0) error = kNoAnswer;
  if (elapsedMs != nullptr) *elapsedMs = port->context.clock.Milliseconds() - start;

  // The reply's first character is checked before any error: '+' returns the character count, and
  // '-' or '?' returns kNotSupported. With nothing read the answer is empty, so the error stands.
  if (answer[0] == '+' && got > 0) return static_cast<int>(got);
  if (answer[0] == '-' || answer[0] == '?') return kNotSupported;
  if (error != 0) return error;
  // With no error and no sign, a words command counts as done and a text command as unsupported.
  return form == Form::kWords ? 1 : kNotSupported;
}

}  // namespace

int BSLCommand(VoroBSLHost* host, char letter, const uint32_t* words, size_t count, char terminator,
               char* answer, uint32_t* elapsedMs) {
  if (!host->connected) return kNoAnswer;
  if (count > kBslMaxWords) return kOutOfRange;
  if (answer == nullptr || (words == nullptr && count > 0)) return kMissingArgument;
  char* frame = host->commandBuffer.get();
  size_t length = 0;
  frame[length++] = letter;
  for (size_t i = 0; i < count; ++i)
    length += std::snprintf(frame + length, kBslBufferSize - length, "%04X", words[i] & 0xFFFF);
  return SendFrame(host, length, Form::kWords, terminator, answer, elapsedMs);
}

int BSLCommand(VoroBSLHost* host, char letter, const char* text, size_t length, char terminator,
               char* answer, uint32_t* elapsedMs) {
  if (!host->connected) return kNoAnswer;
  if (length > kBslMaxText) return kOutOfRange;
  // A null text is allowed only for 'g' with length 0.
  if (answer == nullptr || (text == nullptr && (letter != 'g' || length > 0))) {
    return kMissingArgument;
  }
  char* frame = host->commandBuffer.get();
  frame[0] = letter;
  if (length > 0) std::memcpy(frame + 1, text, length);
  return SendFrame(host, length + 1, Form::kText, terminator, answer, elapsedMs);
}

}  // namespace vorobsl
