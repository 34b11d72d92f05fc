/*
 * Saves and loads an InstrumentState as a line-per-item text file. Saving builds the whole text in
 * memory, writes it to path plus ".tmp", then renames that over path. Loading parses into a fresh
 * state and replaces the caller's state only when every line is understood. The header must come
 * first, and the "model" line must precede any setting lines, because setting keys are checked
 * against the model already read. Settings the file leaves out are then filled from the model's
 * defaults.
 */
#include "sim/state_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim/bsl_frame.h"

namespace vorobsl::sim {

namespace {

constexpr const char* kHeader = "VoroBSL simulator state 1";
// Flash is saved and read in 32-byte blocks; a block whose bytes are all 0xFF is left out.
constexpr uint32_t kBlock = 32;
// A flash line is "flash XXXX " plus 64 hex digits, 75 characters. Any longer line is refused.
constexpr size_t kLongestLine = 512;

bool BlankBlock(const FlashMemory& flash, uint32_t address) {
  for (uint32_t i = 0; i < kBlock; ++i) {
    // An all-0xFF block is skipped on save. On load, an unlisted block keeps whatever a new
    // InstrumentState's flash holds there.
    if (flash.At(address + i) != 0xFF) return false;
  }
  return true;
}

bool ParseNumber(std::string_view text, uint32_t* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The end check refuses trailing text such as "85x". from_chars also refuses a sign and values
  // above the uint32 range.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParseFlashLine(std::string_view rest, FlashMemory* flash) {
  const size_t space = rest.find(' ');
  uint32_t address = 0;
  // Width 4 matches the "%04X" that SaveStateFile prints.
  if (space == std::string_view::npos || !ParseHex(rest.substr(0, space), 4, &address)) {
    return false;
  }
  const std::string_view hex = rest.substr(space + 1);
  // Exactly 64 digits at an aligned address: "flash 0010 ..." is refused because 0x10 is not a
  // multiple of 32.
  if (hex.size() != kBlock * 2 || address % kBlock != 0) return false;
  uint8_t bytes[kBlock];
  for (uint32_t i = 0; i < kBlock; ++i) {
    uint32_t byte = 0;
    if (!ParseHex(hex.substr(i * 2, 2), 2, &byte)) return false;
    bytes[i] = static_cast<uint8_t>(byte);
  }
  flash->Load(address, bytes, kBlock);
  return true;
}

// A value a "setting" line keeps as it is: printable ASCII alone.
bool PlainValue(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, DEL and bytes above it send the value to a "setting-bytes" line. Spaces are
    // plain, since a value runs to the line's end.
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  return true;
}

bool ParseBytes(std::string_view hex, std::string* bytes) {
  // An odd digit count is refused; an empty hex string gives an empty value.
  if (hex.size() % 2 != 0) return false;
  // Clears first, because an earlier line may already have set the same key.
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    uint32_t byte = 0;
    if (!ParseHex(hex.substr(i, 2), 2, &byte)) return false;
    bytes->push_back(static_cast<char>(byte));
  }
  return true;
}

// A setting's line ("KEY VALUE", or with bytes "KEY HEX") into state.
bool ParseSetting(std::string_view rest, bool bytes, InstrumentState* state) {
  const size_t keyEnd = rest.find(' ');
  const std::string_view key = rest.substr(0, keyEnd);
  // A setting line before the "model" line, or one naming a key the model does not keep, is
  // refused.
  if (state->model == nullptr || FindSetting(*state->model, key) == nullptr) return false;
  const std::string_view value =
      keyEnd == std::string_view::npos ? std::string_view() : rest.substr(keyEnd + 1);
  // A later line for the same key replaces an earlier one.
  std::string& kept = state->settings[std::string(key)];
  if (bytes) return ParseBytes(value, &kept);
  kept = std::string(value);
  return true;
}

// One line after the header; false when it is not understood.
bool ParseLine(std::string_view line, InstrumentState* state) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view item = line.substr(0, space);
  const std::string_view rest = line.substr(space + 1);
  uint32_t number = 0;
  if (item == "model") {
    state->model = FindSimModel(rest);
    return state->model != nullptr;
  }
  if (item == "version") {
    state->version = std::string(rest);
    // The text is stored even when malformed, but the false return fails the load.
    return IsVersionText(rest);
  }
  if (item == "mode") return ParseMode(rest, &state->mode);
  // A battery above 100, or one that is not a number, falls through every later test to the final
  // false.
  if (item == "battery" && ParseNumber(rest, &number) && number <= 100) {
    state->battery = static_cast<int>(number);
    return true;
  }
  if (item == "records" && ParseNumber(rest, &number)) {
    state->records = number;
    return true;
  }
  if (item == "refused" && (rest == "0" || rest == "1")) {
    state->flash.SetWriteRefusedSinceErase(rest == "1");
    return true;
  }
  if (item == "setting" || item == "setting-bytes") {
    return ParseSetting(rest, item == "setting-bytes", state);
  }
  if (item == "flash") return ParseFlashLine(rest, &state->flash);
  return false;
}

}  // namespace

bool SaveStateFile(const InstrumentState& state, const std::string& path, std::string* error) {
  std::ostringstream out;
  // state.model is dereferenced, so it must be set.
  out << kHeader << "\nmodel " << ModelName(*state.model) << "\nversion " << state.version
      << "\nmode " << ModeName(state.mode) << "\nbattery " << state.battery << "\nrecords "
      << state.records << "\nrefused " << (state.flash.WriteRefusedSinceErase() ? 1 : 0) << "\n";
  for (const auto& [key, value] : state.settings) {
    if (PlainValue(value)) {
      out << "setting " << key << " " << value << "\n";
      continue;
    }
    out << "setting-bytes " << key << " ";
    for (const char c : value) {
      char pair[3];
      // Two uppercase digits per byte: 0xE9 becomes "E9".
      std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
      out << pair;
    }
    out << "\n";
  }
  for (uint32_t address = 0; address < kFlashSize; address += kBlock) {
    if (BlankBlock(state.flash, address)) continue;
    char text[kBlock * 2 + 1];
    for (uint32_t i = 0; i < kBlock; ++i)
      std::snprintf(text + i * 2, 3, "%02X", state.flash.At(address + i));
    char head[16];
    // For example, address 0x40 gives "flash 0040 ", which fits in head.
    std::snprintf(head, sizeof head, "flash %04X ", address);
    out << head << text << "\n";
  }

  // The temporary sits beside path, so the rename stays within one directory.
  const std::string temporary = path + ".tmp";
  {
    // The scope closes the file before the rename.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.flush();
    // Checked after the flush, so a failure to write buffered bytes also counts.
    if (!file) {
      *error = "cannot write " + temporary + ": " + std::strerror(errno);
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = "cannot replace " + path + ": " + std::strerror(errno);
    // path keeps its previous contents; only the temporary is removed.
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool LoadStateFile(const std::string& path, InstrumentState* state, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Parsed into a local state, so the caller's state is untouched on failure.
  InstrumentState loaded;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    // Lines are counted from 1 for the message, for example "state.txt:7: not understood".
    const bool understood =
        line.size() <= kLongestLine && (number == 1 ? line == kHeader : ParseLine(line, &loaded));
    if (!understood) {
      *error = path + ":" + std::to_string(number) + ": not understood";
      return false;
    }
  }
  // Only model and version are required. A missing mode, battery, records or refused line keeps
  // InstrumentState's default.
  if (loaded.model == nullptr || !IsVersionText(loaded.version)) {
    *error = path + ": no model or version";
    return false;
  }
  // Settings the file does not name keep the model's defaults.
  SimSettings settings = DefaultSettings(*loaded.model);
  // The file's values override the defaults; keys the file does not name keep them.
  for (auto& [key, value] : loaded.settings)
    settings[key] = std::move(value);
  loaded.settings = std::move(settings);
  *state = std::move(loaded);
  return true;
}

}  // namespace vorobsl::sim
