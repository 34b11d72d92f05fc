// Whether a text may go out as the value of a command.
//
// A command ends at its CR; a value holding a CR or LF would end it early and
// make the rest a second command, so no value with a control character is sent.
#pragma once

namespace vorobsl {

constexpr bool IsControlCharacter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

constexpr bool IsSendableValue(const char* text) {
  for (; *text != '\0'; ++text) {
    if (IsControlCharacter(*text)) return false;
  }
  return true;
}

}  // namespace vorobsl
