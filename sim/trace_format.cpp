/*
 * Renders one --trace line: the time as seconds and milliseconds, a direction marker chosen by
 * kind, then the text. Exchanged bytes are escaped by Printable, while event text goes in as
 * written.
 */
#include "sim/trace_format.h"

#include <cstdio>

namespace vorobsl::sim {

std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text;
}

std::string FormatTrace(TraceKind kind, uint32_t atMs, std::string_view text) {
  // kHeard keeps this default marker.
  const char* who = "host >";
  switch (kind) {
    case TraceKind::kHeard:
      break;
    case TraceKind::kUnheard:
      who = "host x";
      break;
    case TraceKind::kAnswer:
      who = "sim  <";
      break;
    case TraceKind::kEvent:
      who = "sim  *";
      break;
  }
  char head[32];
  // For example, atMs 12004 gives "[    12.004] ".
  std::snprintf(head, sizeof head, "[%6u.%03u] %s ", atMs / 1000, atMs % 1000, who);
  const std::string body = kind == TraceKind::kEvent ? std::string(text) : Printable(text);
  return head + body + "\n";
}

}  // namespace vorobsl::sim
