#include "app/update_journal.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "app/data_files.h"
#include "host/files.h"
#include "host/local_time.h"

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

json ToJson(const JournalEntry& e) {
  json phases = json::array();
  for (const auto& [phase, at] : e.phases)
    phases.push_back({{"phase", phase}, {"at", UtcText(at)}, {"time", at}});
  return {{"model", e.model},
          {"modelIndex", e.modelIndex},
          {"serial", e.serial},
          {"name", e.name},
          {"firmwareVersion", e.firmwareVersion},
          {"imageTitle", e.imageTitle},
          {"imageModel", e.imageModel},
          {"imageVersion", e.imageVersion},
          {"port", e.port},
          {"settingsFile", e.settingsFile},
          {"savedAt", UtcText(e.savedAt)},
          {"savedTime", e.savedAt},
          {"phases", phases},
          {"open", e.open}};
}

JournalEntry FromJson(const json& j, const std::string& id) {
  JournalEntry e;
  e.id = id;
  e.model = j.value("model", "");
  e.modelIndex = j.value("modelIndex", 0);
  e.serial = j.value("serial", "");
  e.name = j.value("name", "");
  e.firmwareVersion = j.value("firmwareVersion", 0u);
  e.imageTitle = j.value("imageTitle", "");
  e.imageModel = j.value("imageModel", 0);
  e.imageVersion = j.value("imageVersion", 0u);
  e.port = j.value("port", "");
  e.settingsFile = j.value("settingsFile", "");
  e.savedAt = j.value("savedTime", std::time_t{0});
  if (j.contains("phases") && j["phases"].is_array()) {
    for (const json& p : j["phases"])
      e.phases.emplace_back(p.value("phase", ""), p.value("time", std::time_t{0}));
  }
  e.open = j.value("open", false);
  return e;
}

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

UpdateJournal::UpdateJournal(const std::string& dataFolder)
    : folder_((fs::path(dataFolder) / "journal").string()) {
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
  const std::string path = ClaimNewFile(folder_, stem, ".json", &r);
  if (r < 0) return r;
  entry->id = fs::path(path).stem().string();
  entry->open = true;
  // Taken before it can be read: no other update sees it as an earlier one's.
  Take(*entry);
  r = Write(*entry);
  if (r < 0) {
    LetGo(*entry);
    std::error_code error;
    fs::remove(path, error);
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
  const std::string path = PathOf(entry.id);
  FileReplacement file;
  const int r = file.Open(path.c_str());
  if (r < 0) return r;
  return file.Commit(ToJson(entry).dump(2) + "\n");
}

std::vector<JournalEntry> UpdateJournal::OpenEntries() const {
  std::vector<JournalEntry> entries;
  std::error_code error;
  for (const fs::directory_entry& file : fs::directory_iterator(folder_, error)) {
    if (file.path().extension() != ".json") continue;
    std::unique_ptr<char[]> text;
    if (LoadWholeFile(file.path().string().c_str(), &text) < 0) continue;
    const json j = json::parse(text.get(), nullptr, false);
    if (!j.is_object()) continue;
    JournalEntry entry = FromJson(j, file.path().stem().string());
    if (entry.open) entries.push_back(std::move(entry));
  }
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
