#include "app/settings_history.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/data_files.h"
#include "app/update_journal.h"
#include "host/files.h"
#include "model/instrument_model.h"
#include "protocol/instrument/settings_file.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path, int* r) {
  std::unique_ptr<char[]> text;
  *r = LoadWholeFile(path.c_str(), &text);
  return *r < 0 ? std::string() : std::string(text.get());
}

// The model a settings file's type line names: a logger's model name, any
// other model's code.
int ModelOfType(const std::string& type) {
  for (int row = 1; row < kInstrumentModelRows; ++row) {
    const InstrumentModelRow& m = InstrumentModelAt(row);
    if (m.family == InstrumentFamily::kNone) continue;
    if (type == (m.family == InstrumentFamily::kLogger ? m.name : m.code)) return row;
  }
  return kModelUnknown;
}

}  // namespace

int CopyToHistory(const std::string& folder, const std::string& from, const std::string& model,
                  const std::string& serial, std::time_t savedAt, std::string* kept) {
  int r = 0;
  const std::string text = ReadText(from, &r);
  if (r < 0) return r;
  const std::string path =
      ClaimNewFile((fs::path(folder) / "history").string(),
                   FileNamePart(model) + "-" + FileNamePart(serial) + "-" + UtcStamp(savedAt),
                   ".settings.txt", &r);
  if (r < 0) return r;
  FileReplacement copy;
  r = copy.Open(path.c_str());
  if (r >= 0) r = copy.Commit(text);
  if (r < 0) {
    std::error_code error;
    fs::remove(path, error);
    return r;
  }
  if (kept != nullptr) *kept = path;
  return 1;
}

int KeepEarlierSettings(const std::string& folder, const std::string& path) {
  int r = 0;
  const std::string text = ReadText(path, &r);
  if (r < 0 || text.empty()) return 1;  // nothing there to keep
  std::error_code error;
  for (const fs::directory_entry& kept :
       fs::directory_iterator(fs::path(folder) / "history", error)) {
    if (ReadText(kept.path().string(), &r) == text && r > 0) return 1;
  }
  const std::optional<SettingsFileInfo> info = ReadSettingsFileInfo(path);
  const SettingsOwner owner = ReadSettingsOwner(text.c_str());
  return CopyToHistory(folder, path, owner.type, owner.serial,
                       info ? info->savedAt : std::time_t{0}, nullptr);
}

std::optional<SettingsFileInfo> ReadSettingsFileInfo(const std::string& path) {
  int r = 0;
  const std::string text = ReadText(path, &r);
  if (r < 0) return std::nullopt;
  const SettingsOwner owner = ReadSettingsOwner(text.c_str());
  SettingsFileInfo info;
  info.modelIndex = ModelOfType(owner.type);
  if (info.modelIndex == kModelUnknown) return std::nullopt;
  info.model = InstrumentModelAt(info.modelIndex).name;
  info.name = owner.name;
  info.serial = owner.serial;
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(path, error);
  if (!error) {
    info.savedAt = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  }
  return info;
}

}  // namespace vorobsl
