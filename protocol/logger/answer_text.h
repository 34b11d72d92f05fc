// Bounded reading of a logger's answers.
//
// An answer is whatever the instrument sent, NUL-terminated by DeviceCommand;
// nothing here reads past its end or writes past a field, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorobsl {

bool Contains(const char* text, const char* part);

// The text after the first CR, or the whole text when it has none.
const char* AfterFirstCr(const char* text);

// At most offset characters further on, never past the terminating NUL.
const char* SkipAtMost(const char* text, size_t offset);

// Copies text up to its first CR (or its end), at most size - 1 characters,
// and terminates the copy. Returns the characters copied.
size_t CopyLine(char* destination, size_t size, const char* text);

// Copies at most size - 1 characters of text and terminates the copy.
void CopyText(char* destination, size_t size, const char* text);

// major*100 + minor*10 + revision (2.04 gives 204), held within 32 bits
// whatever numbers the instrument sent.
int32_t VersionNumber(int major, int minor, int revision);

}  // namespace vorobsl
