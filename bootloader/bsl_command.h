// One framed bootloader command: the letter, its payload, '.', a checksum and
// a carriage return, then the bootloader's answer.
//
// The payload is either 16-bit words sent as four upper-case hex digits each
// (word form) or characters sent as given (text form). The checksum is the sum
// of the letter, the payload characters and '.', modulo 65535.
//
// Results, the same for both forms: the number of answer characters (1 to 20)
// when the answer begins with '+'; kNotSupported when it begins with '-' or
// '?'; for any other answer 1 (word form) or kNotSupported (text form);
// kNoAnswer when not connected or when no answer character arrived (a failed
// write or wait is then only logged); kOutOfRange for more than 128 words or
// 512 characters; kMissingArgument for no answer buffer, or no payload where
// one is needed; the serial error when reading failed after part of an answer.
// answer must hold kBslAnswerSize bytes and is always zero-terminated.
// elapsedMs receives the time from sending to the end of the answer.
// One attempt: retrying is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorobsl {

struct VoroBSLHost;

inline constexpr size_t kBslAnswerSize = 21;
inline constexpr size_t kBslMaxWords = 128;
inline constexpr size_t kBslMaxText = 512;

// Word form: each word's low 16 bits.
int BSLCommand(VoroBSLHost* host, char letter, const uint32_t* words, size_t count, char terminator,
               char* answer, uint32_t* elapsedMs);
// Text form: text may be null (with length 0) only for 'g'.
int BSLCommand(VoroBSLHost* host, char letter, const char* text, size_t length, char terminator,
               char* answer, uint32_t* elapsedMs);

}  // namespace vorobsl
