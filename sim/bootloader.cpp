/*
 * Simulates the bootloader's line handling. WaitingByte serves the bytes before a connection, and
 * HandleLine parses each later line with ParseBslFrame and dispatches on its letter to Program,
 * Erase or WriteVectors, which write through the FlashMemory and report a time from the SimTiming.
 * The address set by '@' is shared state: Program needs it and moves it past each write, and Reset
 * clears it.
 */
#include "sim/bootloader.h"

#include <vector>

#include "sim/bsl_frame.h"

namespace vorobsl::sim {

namespace {

// At most 512 hexadecimal characters in a 'W' frame, that is 128 words or 256 bytes.
constexpr size_t kMaxWriteCharacters = 512;
constexpr size_t kVectorCount = 16;

const char kAccepted[] = "+\r";
const char kRefused[] = "?\r";
const char kDamaged[] = "-\r";

std::string VersionAnswer() {
  return "+" + std::to_string(kBootloaderVersion) + "+\r";
}

// Four hexadecimal characters a word, high byte first, into flash byte order.
bool WordsToBytes(std::string_view text, std::vector<uint8_t>* bytes) {
  if (text.empty() || text.size() % 4 != 0) return false;
  for (size_t at = 0; at < text.size(); at += 4) {
    uint32_t word = 0;
    if (!ParseHex(text.substr(at, 4), 4, &word)) return false;
    // Low byte first: the text "1234" becomes the bytes 0x34, 0x12.
    bytes->push_back(static_cast<uint8_t>(word & 0xFF));
    bytes->push_back(static_cast<uint8_t>(word >> 8));
  }
  return true;
}

}  // namespace

std::string Bootloader::WaitingByte(char c, bool lineStart, bool* connect) {
  *connect = c == 'P' && lineStart;
  if (*connect) {
    Reset();
    return "#";
  }
  return c == '\r' ? "$" : "";
}

BootReply Bootloader::HandleLine(std::string_view line) {
  BslFrame frame;
  switch (ParseBslFrame(line, &frame)) {
    case FrameCheck::kNotAFrame:
      // An unframed line starting with 'g', such as "get -ver", still gets the version; any other
      // text line, an empty one too, gets "?".
      return {!line.empty() && line[0] == 'g' ? VersionAnswer() : kRefused};
    case FrameCheck::kBadChecksum:
      return {kDamaged};
    case FrameCheck::kGood:
      break;
  }
  switch (frame.letter) {
    case 'g':
      return {VersionAnswer()};
    case '@': {
      uint32_t address = 0;
      if (frame.payload.size() != 4 || !ParseHex(frame.payload, 4, &address)) return {kRefused};
      address_ = address;
      addressSet_ = true;
      return {kAccepted};
    }
    case 'W':
      return Program(frame.payload);
    case 'X':
      return Erase(frame.payload);
    case 'V':
      return WriteVectors(frame.payload);
    default:
      return {kRefused};
  }
}

void Bootloader::Reset() {
  addressSet_ = false;
  address_ = 0;
}

BootReply Bootloader::Program(std::string_view payload) {
  std::vector<uint8_t> bytes;
  if (!addressSet_ || payload.size() > kMaxWriteCharacters || !WordsToBytes(payload, &bytes)) {
    return {kRefused};
  }
  // The division truncates: 256 bytes at 20 microseconds a byte are 5120 microseconds, reported as
  // 5 ms.
  const uint32_t workMs = static_cast<uint32_t>(bytes.size() * timing_->writeMicrosPerByte / 1000);
  // A refused write still reports its time, and the address stays put, so a retry writes to the
  // same place.
  if (!flash_->Program(address_, bytes.data(), bytes.size())) return {kRefused, workMs};
  address_ += static_cast<uint32_t>(bytes.size());
  return {kAccepted, workMs};
}

BootReply Bootloader::Erase(std::string_view payload) {
  uint32_t address = 0;
  if (payload.size() != 4 || !ParseHex(payload, 4, &address)) return {kRefused};
  const int segments = flash_->EraseSegmentAt(address);
  // Zero segments from EraseSegmentAt is answered as a refusal with no time.
  if (segments == 0) return {kRefused};
  return {kAccepted, static_cast<uint32_t>(segments) * timing_->eraseSegmentMs};
}

BootReply Bootloader::WriteVectors(std::string_view payload) {
  std::vector<uint8_t> bytes;
  // Exactly 64 characters, 16 words, 32 bytes written at kVectorTable; the '@' address is neither
  // needed nor changed.
  if (payload.size() != kVectorCount * 4 || !WordsToBytes(payload, &bytes)) return {kRefused};
  const uint32_t workMs = static_cast<uint32_t>(bytes.size() * timing_->writeMicrosPerByte / 1000);
  if (!flash_->Program(kVectorTable, bytes.data(), bytes.size())) return {kRefused, workMs};
  return {kAccepted, workMs, true};
}

}  // namespace vorobsl::sim
