#include "app/update_journal.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "app/data_files.h"
#include "app/shown_text.h"
#include "host/files.h"
#include "host/local_time.h"
#include "model/instrument_model.h"

namespace vorobsl {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string FormatUtc(std::time_t when, const char* format) {
  // Through the host: std::gmtime's one shared result is not safe while
  // updates side by side write their journals.
  std::tm utc{};
  char text[40] = "";
  if (HostUtcTime(when, &utc)) std::strftime(text, sizeof text, format, &utc);
  return text;
}

// The field that keeps a text's exact bytes beside it: "nameBytes".
std::string BytesKey(const char* key) {
  return std::string(key) + "Bytes";
}

// A text as an entry keeps it: valid UTF-8 as it is (as every version has
// written it); other bytes (an instrument's name in another encoding) as
// shown, with the exact bytes in hexadecimal beside it for the reader.
void PutText(json* j, const char* key, const std::string& text) {
  if (IsValidUtf8(text)) {
    (*j)[key] = text;
    return;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : text) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  (*j)[key] = ShownText(text);
  (*j)[BytesKey(key)] = hex;
}

json ToJson(const JournalEntry& e) {
  json phases = json::array();
  for (const auto& [phase, at] : e.phases)
    phases.push_back({{"phase", phase}, {"at", UtcText(at)}, {"time", at}});
  json j = {{"modelIndex", e.modelIndex},
            {"firmwareVersion", e.firmwareVersion},
            {"imageModel", e.imageModel},
            {"imageVersion", e.imageVersion},
            {"savedAt", UtcText(e.savedAt)},
            {"savedTime", e.savedAt},
            {"startedAt", UtcText(e.startedAt)},
            {"startedTime", e.startedAt},
            {"versionAfter", e.versionAfter},
            {"error", e.error},
            {"phases", phases},
            {"open", e.open}};
  PutText(&j, "model", e.model);
  PutText(&j, "serial", e.serial);
  PutText(&j, "name", e.name);
  PutText(&j, "imageTitle", e.imageTitle);
  PutText(&j, "port", e.port);
  PutText(&j, "settingsFile", e.settingsFile);
  return j;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes from their hexadecimal digits; false when hex is not such.
bool FromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  std::string decoded;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    decoded += static_cast<char>(high * 16 + low);
  }
  *bytes = std::move(decoded);
  return true;
}

// One field of an entry: absent leaves *value as it is (true); present with
// another type or out of range makes the entry unreadable (false). A text's
// exact bytes, where kept beside it (PutText), are taken over its shown form.
bool Field(const json& j, const char* key, std::string* value) {
  if (const auto bytes = j.find(BytesKey(key)); bytes != j.end()) {
    return bytes->is_string() && FromHex(bytes->get<std::string>(), value);
  }
  const auto found = j.find(key);
  if (found == j.end()) return true;
  if (!found->is_string()) return false;
  *value = found->get<std::string>();
  return true;
}

template <typename Number>
bool Field(const json& j, const char* key, Number* value) {
  const auto found = j.find(key);
  if (found == j.end()) return true;
  if (found->is_number_unsigned()) {
    const uint64_t n = found->get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<Number>::max())) return false;
    *value = static_cast<Number>(n);
    return true;
  }
  if (!found->is_number_integer()) return false;
  const int64_t n = found->get<int64_t>();
  if (n < static_cast<int64_t>(std::numeric_limits<Number>::min())) return false;
  *value = static_cast<Number>(n);
  return true;
}

bool Field(const json& j, const char* key, bool* value) {
  const auto found = j.find(key);
  if (found == j.end()) return true;
  if (!found->is_boolean()) return false;
  *value = found->get<bool>();
  return true;
}

bool Phases(const json& j, std::vector<std::pair<std::string, std::time_t>>* phases) {
  const auto found = j.find("phases");
  if (found == j.end()) return true;
  if (!found->is_array()) return false;
  for (const json& p : *found) {
    std::string phase;
    std::time_t at = 0;
    if (!p.is_object() || !Field(p, "phase", &phase) || !Field(p, "time", &at)) return false;
    phases->emplace_back(std::move(phase), at);
  }
  return true;
}

}  // namespace

std::optional<JournalEntry> ParseJournalEntry(const char* text, const std::string& id) {
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("model") || !j.contains("open")) return std::nullopt;
  JournalEntry e;
  e.id = id;
  const bool read =
      Field(j, "model", &e.model) && Field(j, "modelIndex", &e.modelIndex) &&
      Field(j, "serial", &e.serial) && Field(j, "name", &e.name) &&
      Field(j, "firmwareVersion", &e.firmwareVersion) && Field(j, "imageTitle", &e.imageTitle) &&
      Field(j, "imageModel", &e.imageModel) && Field(j, "imageVersion", &e.imageVersion) &&
      Field(j, "port", &e.port) && Field(j, "settingsFile", &e.settingsFile) &&
      Field(j, "savedTime", &e.savedAt) && Field(j, "startedTime", &e.startedAt) &&
      Field(j, "versionAfter", &e.versionAfter) && Field(j, "error", &e.error) &&
      Phases(j, &e.phases) && Field(j, "open", &e.open);
  // An entry must name a model of the table: recovery compares it with the image's.
  if (!read || e.modelIndex <= kModelUnknown || e.modelIndex >= kInstrumentModelRows) {
    return std::nullopt;
  }
  return e;
}

namespace {

// The entries of the updates running in this program, by path.
struct TakenEntries {
  std::mutex lock;
  std::set<std::string> paths;
};

TakenEntries& Taken() {
  static TakenEntries taken;
  return taken;
}

}  // namespace

bool JournalEntry::Passed(const std::string& phase) const {
  return std::any_of(phases.begin(), phases.end(),
                     [&](const auto& passed) { return passed.first == phase; });
}

std::string UtcText(std::time_t when) {
  return FormatUtc(when, "%Y-%m-%d %H:%M:%S UTC");
}

std::string IsoUtcText(std::time_t when) {
  return FormatUtc(when, "%Y-%m-%dT%H:%M:%SZ");
}

std::string UtcStamp(std::time_t when) {
  return FormatUtc(when, "%Y%m%dT%H%M%SZ");
}

std::string FileNamePart(const std::string& text) {
  if (text.empty()) return "none";
  std::string part = text;
  for (char& c : part) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_' && c != '.') {
      c = '_';
    }
  }
  return part;
}

UpdateJournal::UpdateJournal(const std::string& dataFolder, Disk disk)
    : folder_((fs::path(dataFolder) / "journal").string()), disk_(std::move(disk)) {
  // One spelling of each entry's path for what running updates have taken.
  std::error_code error;
  const fs::path absolute = fs::absolute(folder_, error);
  if (!error) folder_ = absolute.lexically_normal().string();
}

std::string UpdateJournal::PathOf(const std::string& id) const {
  return (fs::path(folder_) / (id + ".json")).string();
}

int UpdateJournal::Begin(JournalEntry* entry) {
  const std::string stem = FileNamePart(entry->model) + "-" + FileNamePart(entry->serial) + "-" +
                           UtcStamp(entry->savedAt);
  // Two updates of one instrument within a second still get entries of their own.
  int r = 0;
  const std::string path = ClaimNewFile(disk_, folder_, stem, ".json", &r);
  if (r < 0) return r;
  entry->id = fs::path(path).stem().string();
  entry->open = true;
  // Taken before it can be read: no other update sees it as an earlier one's.
  Take(*entry);
  r = Write(*entry);
  if (r < 0) {
    LetGo(*entry);
    RemoveFile(disk_, path.c_str());
  }
  return r;
}

bool UpdateJournal::Take(const JournalEntry& entry) {
  TakenEntries& taken = Taken();
  const std::lock_guard<std::mutex> hold(taken.lock);
  return taken.paths.insert(PathOf(entry.id)).second;
}

void UpdateJournal::LetGo(const JournalEntry& entry) {
  TakenEntries& taken = Taken();
  const std::lock_guard<std::mutex> hold(taken.lock);
  taken.paths.erase(PathOf(entry.id));
}

int UpdateJournal::Pass(JournalEntry* entry, const std::string& phase, std::time_t now) {
  entry->phases.emplace_back(phase, now);
  return Write(*entry);
}

int UpdateJournal::Close(JournalEntry* entry, const std::string& phase, std::time_t now) {
  entry->open = false;
  return Pass(entry, phase, now);
}

int UpdateJournal::Write(const JournalEntry& entry) const {
  // The text first: nothing is on disk until there is all of it to write.
  const std::string text = ToJson(entry).dump(2) + "\n";
  const std::string path = PathOf(entry.id);
  FileReplacement file(disk_);
  const int r = file.Open(path.c_str());
  if (r < 0) return r;
  return file.Commit(text);
}

std::vector<JournalEntry> UpdateJournal::Entries(std::vector<std::string>* unreadable) const {
  std::vector<JournalEntry> entries;
  std::error_code error;
  for (const fs::directory_entry& file : fs::directory_iterator(folder_, error)) {
    if (file.path().extension() != ".json" || !IsRegularFile(file)) continue;
    std::unique_ptr<char[]> text;
    const std::string path = file.path().string();
    const int r = LoadWholeFile(path.c_str(), &text);
    // An empty file is a name claimed by an update cut off before it wrote
    // its entry, which was before it touched the instrument.
    if (r > 0 && text[0] == '\0') continue;
    std::optional<JournalEntry> entry =
        r > 0 ? ParseJournalEntry(text.get(), file.path().stem().string()) : std::nullopt;
    if (!entry) {
      if (unreadable != nullptr) unreadable->push_back(path);
    } else {
      entries.push_back(std::move(*entry));
    }
  }
  if (unreadable != nullptr) std::sort(unreadable->begin(), unreadable->end());
  return entries;
}

std::vector<JournalEntry> UpdateJournal::OpenEntries(std::vector<std::string>* unreadable) const {
  std::vector<JournalEntry> entries = Entries(unreadable);
  std::erase_if(entries, [](const JournalEntry& e) { return !e.open; });
  {
    TakenEntries& taken = Taken();
    const std::lock_guard<std::mutex> hold(taken.lock);
    std::erase_if(entries,
                  [&](const JournalEntry& e) { return taken.paths.count(PathOf(e.id)) != 0; });
  }
  std::sort(entries.begin(), entries.end(), [](const JournalEntry& a, const JournalEntry& b) {
    return a.savedAt != b.savedAt ? a.savedAt < b.savedAt : a.id < b.id;
  });
  return entries;
}

}  // namespace vorobsl
