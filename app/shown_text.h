// Text from an instrument (a name, a serial number, a setting) as it is shown
// to a person or put in a JSON document. Such text is data: an instrument
// holds whatever bytes it was given, UTF-8 or not, and none of them may stop
// a report or turn into another character.
#pragma once

#include <string>
#include <string_view>

namespace vorobsl {

// text as it is shown: valid UTF-8 as it is; each byte that is not part of
// valid UTF-8, and each byte of a control character (C0, DEL and C1), as the
// four characters "\xHH" (upper-case hex): "caf\xE9". Always valid UTF-8, on
// one line.
std::string ShownText(std::string_view text);

// text as a longer message shows it: only the bytes that are not part of
// valid UTF-8 as "\xHH"; line ends and other control characters are kept.
std::string Utf8Text(std::string_view text);

// Whether text is valid UTF-8 (no overlong forms, no surrogates, nothing
// past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace vorobsl
