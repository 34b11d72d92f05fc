// The settings file: a header line, an empty line, then key="value" lines,
// each ending in CR LF. Values are written as they are held, without escaping.
//
// It is the user's only copy of an instrument's settings while the firmware
// is replaced, so a new file takes the old one's place only once it is
// complete on disk (FileReplacement, host/files.h). Which keys a file holds is
// up to the caller (info_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorobsl {

inline constexpr const char kSettingsFileHeader[] =
    "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\n";

// Appends key="value" CR LF.
void AppendSetting(std::string* file, const char* key, const char* value);
// The same with value in signed decimal.
void AppendSetting(std::string* file, const char* key, int32_t value);
// The same with five bytes in unsigned decimal, separated by single blanks.
void AppendSetting(std::string* file, const char* key, const uint8_t (&values)[5]);

// Both lookups find the first line that starts with key followed by '=' (a
// key is matched whole: "sn" never matches inside "name" or inside a value)
// and take the value from the double quote after it on that line.
//
// A text value runs to the last double quote of its line (a value may hold
// quotes: "T30-1"" is T30-1"), or to the line end when that line has none (it
// never spans lines), cut to capacity - 1 characters; destination always gets
// a terminated text. True when the value is not empty.
bool LookUpText(const char* file, const char* key, char* destination, size_t capacity);
// An unsigned decimal number after the quote (leading white space skipped,
// no digits give 0). True when key and quote were found, whatever followed.
bool LookUpNumber(const char* file, const char* key, uint32_t* destination);

// Whose settings a file holds, as far as it says: its type line (a logger's
// model name, or the model's code), the logger's name and the serial number.
struct SettingsOwner {
  std::string type;
  std::string name;
  std::string serial;
};
SettingsOwner ReadSettingsOwner(const char* file);

}  // namespace vorobsl
