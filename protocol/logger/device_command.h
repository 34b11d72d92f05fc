// DeviceCommand: one command to a logger and its answer, with retries.
//
// Every text command of the logger layer (and of the instrument layer above
// it) is one call: purge, write the command, wait for the terminator, read the
// answer, classify it, and try again while the logger answers with an error or
// says nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Sends command (sent as is, ending in "\r") up to link->tries times and waits
// timeoutMs + extraWaitMs for terminator each time. answer/answerSize: the
// caller's buffer and its size (null or 0: no copy); on return answerSize is
// the length of the copied text. elapsedMs: the whole transaction.
// Bytes received (positive); kNoAnswer when no attempt received anything;
// kLastAttemptSilent; kPromptOnly (the copy is kept); kEchoedCommand;
// kErrorAnswer; kOutOfMemory; kMissingArgument; or the serial layer's code.
// On every negative result the caller's buffer is emptied, except kPromptOnly.
int DeviceCommand(Solum_Protocol* link, const char* command, char terminator, uint32_t timeoutMs,
                  char* answer, size_t* answerSize, uint32_t* elapsedMs);

// An answer buffer of N bytes with what DeviceCommand says about it.
template <size_t N>
struct CommandAnswer {
  char text[N] = {};
  size_t size = 0;  // length of text
  uint32_t elapsedMs = 0;
};

// DeviceCommand into answer; returns its result.
template <size_t N>
int Ask(Solum_Protocol* link, const char* command, char terminator, uint32_t timeoutMs,
        CommandAnswer<N>* answer) {
  answer->size = N;
  return DeviceCommand(link, command, terminator, timeoutMs, answer->text, &answer->size,
                       &answer->elapsedMs);
}

}  // namespace vorobsl
