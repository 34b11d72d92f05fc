/*
 * Walks text one UTF-8 sequence at a time, keeping valid sequences. Each other byte, and with
 * controls on each byte of a control character, is written as \xHH. Invalid input is
 * resynchronised one byte at a time.
 */
#include "app/shown_text.h"

#include <cstdint>

namespace vorobsl {

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when the byte
// there starts none. *code receives its code point.
size_t SequenceAt(std::string_view text, size_t at, uint32_t* code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  // Leads C0, C1 and F5 and above start no sequence, and neither does a lone continuation byte
  // 0x80 to 0xBF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    *code = lead & 0x1Fu;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    *code = lead & 0x0Fu;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    *code = lead & 0x07u;
    lowest = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of text is invalid.
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80) return 0;
    *code = (*code << 6) | (byte(i) & 0x3Fu);
  }
  const bool surrogate = *code >= 0xD800 && *code <= 0xDFFF;
  // lowest rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 is the surrogate
  // 0xD800 and F4 90 80 80 is 0x110000; both give 0.
  return *code < lowest || surrogate || *code > 0x10FFFF ? 0 : length;
}

bool IsControl(uint32_t code) {
  // C1 codes are U+0080 to U+009F, so U+0085 arrives as C2 85 and is shown as \xC2\x85.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void AppendEscaped(std::string_view bytes, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    *out += "\\x";
    *out += kDigits[b >> 4];
    *out += kDigits[b & 0x0F];
  }
}

std::string Escaped(std::string_view text, bool controls) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = SequenceAt(text, at, &code);
    if (length == 0) {
      AppendEscaped(text.substr(at, 1), &out);
      ++at;
      continue;
    }
    if (controls && IsControl(code)) {
      AppendEscaped(text.substr(at, length), &out);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace

std::string ShownText(std::string_view text) {
  return Escaped(text, true);
}

std::string Utf8Text(std::string_view text) {
  return Escaped(text, false);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = SequenceAt(text, at, &code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace vorobsl
