#include "bootloader/ti_txt_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "bootloader/voro_bsl_host.h"
#include "firmware/flash_map.h"
#include "host/result_codes.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"

namespace vorobsl {

namespace {

constexpr int kMaxTokens = 16;       // bytes on one data line
constexpr size_t kAddressToken = 5;  // "@CC00"

// One line of the file split at white space, however long the line. Only what
// the rules can use is kept: one token more than a data line may hold, and the
// first five characters of each token with its length (counted to six, so an
// oversized token is still noticed).
struct Line {
  int first = EOF;
  int count = 0;
  struct Token {
    char text[kAddressToken + 1];
    size_t length;
  } tokens[kMaxTokens + 1] = {};
};

// The text being read, one character at a time.
struct Cursor {
  const char* next;
  const char* end;
  int Get() { return next < end ? static_cast<unsigned char>(*next++) : EOF; }
};

// False at the end of the text.
bool ReadLine(Cursor* text, Line* line) {
  *line = Line{};
  int c = text->Get();
  if (c == EOF) return false;
  line->first = c;
  Line::Token* token = nullptr;
  bool inToken = false;
  for (; c != EOF && c != '\n'; c = text->Get()) {
    if (std::isspace(c)) {
      inToken = false;
      continue;
    }
    if (!inToken) {
      inToken = true;
      token = line->count <= kMaxTokens ? &line->tokens[line->count++] : nullptr;
    }
    if (token == nullptr || token->length > kAddressToken) continue;
    if (token->length < kAddressToken) token->text[token->length] = static_cast<char>(c);
    ++token->length;
  }
  return true;
}

bool IsHex(const char* text, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

enum class Mode { kData, kSkip, kVectors };

struct Reading {
  uint32_t* vectors;
  char* image;
  size_t capacity;
  size_t length = 0;
  Mode mode = Mode::kData;
  int vectorIndex = 0;
  bool sawVectors = false;
  bool sawQuit = false;

  bool Append(const char* chars, size_t count) {
    if (count > capacity - length) return false;
    std::memcpy(image + length, chars, count);
    length += count;
    return true;
  }
};

int TakeAddressLine(Reading* reading, const Line& line) {
  const Line::Token& token = line.tokens[0];
  if (line.count != 1 || token.length != kAddressToken || !IsHex(token.text + 1, 4)) {
    return kNotTiText;
  }
  const uint32_t address = static_cast<uint32_t>(std::strtoul(token.text + 1, nullptr, 16));
  if (address >= kVectorTable) {
    reading->mode = Mode::kVectors;
    reading->vectorIndex = static_cast<int>((address - kVectorTable) / 2);
    reading->sawVectors = true;
  } else if (address >= kBootloaderFirst && address <= kBootloaderLastWord) {
    reading->mode = Mode::kSkip;
  } else {
    reading->mode = Mode::kData;
    if (!reading->Append(token.text, kAddressToken)) return kNotTiText;
  }
  return 1;
}

// Bytes go in pairs, each pair one word written high byte first; an odd byte
// is paired with 0xFF.
int TakeDataLine(Reading* reading, const Line& line) {
  if (reading->mode == Mode::kSkip) return 1;
  if (line.count > kMaxTokens) return kNotTiText;
  for (int i = 0; i < line.count; ++i) {
    if (line.tokens[i].length != 2 || !IsHex(line.tokens[i].text, 2)) return kNotTiText;
  }
  for (int i = 0; i < line.count; i += 2) {
    const char* low = line.tokens[i].text;
    const char* high = i + 1 < line.count ? line.tokens[i + 1].text : "FF";
    const char word[5] = {high[0], high[1], low[0], low[1], '\0'};
    if (reading->mode == Mode::kData) {
      if (!reading->Append(word, 4)) return kNotTiText;
    } else {
      if (reading->vectorIndex >= kVectorCount) return kNotTiText;
      reading->vectors[reading->vectorIndex++] =
          static_cast<uint32_t>(std::strtoul(word, nullptr, 16));
    }
  }
  return 1;
}

int ReadSections(Cursor text, Reading* reading) {
  Line line;
  bool firstLine = true;
  while (ReadLine(&text, &line)) {
    if (firstLine && line.first != '@') return kNotTiText;
    firstLine = false;
    if (line.first == 'q') {
      reading->sawQuit = true;
      break;
    }
    const int r = line.first == '@' ? TakeAddressLine(reading, line) : TakeDataLine(reading, line);
    if (r < 0) return r;
  }
  return !firstLine && reading->sawVectors && reading->sawQuit ? 1 : kNotTiText;
}

int Digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Title, target model and version from the file's name (the last part of path).
void TakeName(VoroBSLHost* host, const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  char title[kImageTitleSize] = {};
  std::strncpy(title, name, kImageTitleSize - 1);
  if (char* dot = std::strrchr(title, '.')) *dot = '\0';

  char code[kImageTitleSize] = {};
  for (size_t i = 0; title[i] != '\0' && std::strchr(" -_", title[i]) == nullptr; ++i)
    code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[i])));
  host->modelIndex = static_cast<uint8_t>(FindInstrumentModelCode(code));

  // "Tz3k-2-04" reads "Tz3k 2.04": one digit before the point, two after.
  host->version = 0;
  if (char* dash = std::strchr(title, '-')) {
    *dash = ' ';
    if (char* point = std::strchr(dash + 1, '-')) {
      *point = '.';
      host->version = 100 * Digit(point[-1]) + 10 * Digit(point[1]);
      if (point[1] != '\0') host->version += Digit(point[2]);
    }
  }
  std::memcpy(host->title, title, sizeof title);
}

int Refused(const VoroBSLHost* host, const char* name, uint32_t startMs) {
  host->log.Write(VoroLog::kMilestones, kBslModule,
                  "BSLLoadTIFile: file %s is not a valid TI-Text file (%d ms)", name,
                  static_cast<int>(host->port.context.clock.Milliseconds() - startMs));
  return kNotTiText;
}

// The load from text in memory, timed from startMs.
int LoadText(VoroBSLHost* host, std::string_view text, const char* name, uint32_t startMs) {
  // A one-byte data line ("12\n") becomes a four-character word ("FF12"): the
  // image never outgrows four thirds of the text, plus the last line's lack of
  // a line end.
  const size_t capacity = text.size() + text.size() / 3 + 8;
  std::unique_ptr<char[]> buffer;
  if (capacity <= UINT32_MAX) buffer.reset(new (std::nothrow) char[capacity]);
  if (!buffer) return kOutOfMemory;
  for (uint32_t& vector : host->vectors)
    vector = kNoVector;

  Reading reading{host->vectors, buffer.get(), capacity};
  if (ReadSections({text.data(), text.data() + text.size()}, &reading) < 0) {
    return Refused(host, name, startMs);
  }
  host->image = std::move(buffer);
  host->imageLength = static_cast<uint32_t>(reading.length);
  host->imageFromFile = true;
  TakeName(host, name);
  host->log.Write(VoroLog::kMilestones, kBslModule, "BSLLoadTIFile loaded file %s (%d ms)", name,
                  static_cast<int>(host->port.context.clock.Milliseconds() - startMs));
  return 1;
}

}  // namespace

int BSLLoadTIText(VoroBSLHost* host, std::string_view text, const char* name) {
  if (name == nullptr) return kMissingArgument;
  return LoadText(host, text, name, host->port.context.clock.Milliseconds());
}

int BSLReadTIFile(const VoroBSLHost* host, const char* path, std::string* text) {
  if (path == nullptr) return kMissingArgument;
  const VoroLog& log = host->log;
  const uint32_t start = host->port.context.clock.Milliseconds();
  // Only a regular file has a size to stop at: a directory, a pipe or a
  // device such as /dev/zero is no firmware file.
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(path, statusError);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return Refused(host, path, start);
  }
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    const int error = errno;
    log.Write(VoroLog::kErrors, kBslModule, "BSLLoadTIFile got error %d trying to open datafile %s",
              error, path);
    return -error;
  }
  long size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::max(std::ftell(file), 0L);
  std::rewind(file);
  try {
    text->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    std::fclose(file);
    return kOutOfMemory;
  }
  // The file as it was when its size was taken: one that grows while it is
  // read is read no further than that size.
  text->resize(std::fread(text->data(), 1, text->size(), file));
  std::fclose(file);
  return 1;
}

int BSLLoadTIFile(VoroBSLHost* host, const char* path) {
  const uint32_t start = host->port.context.clock.Milliseconds();
  std::string text;
  if (const int r = BSLReadTIFile(host, path, &text); r < 0) return r;
  return LoadText(host, text, path, start);
}

}  // namespace vorobsl
