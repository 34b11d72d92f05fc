/*
 * Keeps and inspects settings files in the data folder's history. It copies a file there under a
 * freshly claimed name, and copies <model>.settings.txt before a save replaces it unless an
 * identical copy exists. It also reads whose settings a file holds and names the first reason a
 * file cannot be given back. Each reads the whole file first, so a failed read is reported before
 * anything is written.
 */
#include "app/settings_history.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/data_files.h"
#include "app/messages.h"
#include "app/update_journal.h"
#include "app/update_request.h"
#include "host/files.h"
#include "host/result_codes.h"
#include "model/instrument_model.h"
#include "protocol/instrument/settings_file.h"
#include "protocol/instrument/voro_protocol.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path, int* r) {
  std::unique_ptr<char[]> text;
  *r = LoadWholeFile(path.c_str(), &text);
  // A failed load yields empty text, with the negative code left in *r for the caller.
  return *r < 0 ? std::string() : std::string(text.get());
}

// The model a settings file's type line names, as the file's reader words it
// (a logger's model name, any other model's code).
int ModelOfType(const std::string& type) {
  for (int modelIndex = 1; modelIndex < kInstrumentModelRows; ++modelIndex) {
    // Models with no type word are skipped, so an empty type line never matches one.
    if (const std::string word = Voro_protocol::SettingsFileType(modelIndex);
        !word.empty() && type == word)
      return modelIndex;
  }
  return kModelUnknown;
}

// The first value of the file's key="value" lines that the instrument would
// not take, as "its KEY": a control character could end a command early and
// make the rest a second one.
std::string UnsendableValue(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find("=\"");
    // Only KEY="VALUE" lines are checked: a line must hold =" and end in a separate closing quote,
    // so key="" is the shortest accepted.
    if (equals == std::string::npos || line.size() < equals + 3 || line.back() != '"') continue;
    const std::string key = line.substr(0, equals);
    // The value runs from after the first =" to before the final quote. For name="a<TAB>b", the
    // tab, 0x09, is below 0x20 and gives: its value of "name".
    const std::string value = line.substr(equals + 2, line.size() - equals - 3);
    for (char c : value) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        return "its value of \"" + key + "\" holds a control character";
      }
    }
  }
  return "";
}

}  // namespace

int CopyToHistory(const Disk& disk, const std::string& folder, const std::string& from,
                  const std::string& model, const std::string& serial, std::time_t savedAt,
                  std::string* kept) {
  int r = 0;
  const std::string text = ReadText(from, &r);
  if (r < 0) return r;
  // The text is read before a name is claimed, so an unreadable source leaves nothing in history.
  const std::string path =
      ClaimNewFile(disk, (fs::path(folder) / "history").string(),
                   FileNamePart(model) + "-" + FileNamePart(serial) + "-" + UtcStamp(savedAt),
                   ".settings.txt", &r);
  if (r < 0) return r;
  FileReplacement copy(disk);
  r = copy.Open(path.c_str());
  if (r >= 0) r = copy.Commit(text);
  // A claimed name whose copy failed is removed, so no claimed file is left behind.
  if (r < 0) {
    RemoveFile(disk, path.c_str());
    return r;
  }
  if (kept != nullptr) *kept = path;
  return 1;
}

int KeepEarlierSettings(const Disk& disk, const std::string& folder, const std::string& path) {
  int r = 0;
  const std::string text = ReadText(path, &r);
  // An unreadable or empty file counts as already kept.
  if (r < 0 || text.empty()) return 1;  // nothing there to keep
  std::error_code error;
  for (const fs::directory_entry& kept :
       fs::directory_iterator(fs::path(folder) / "history", error)) {
    if (!IsRegularFile(kept)) continue;
    // Any history file with the same text already keeps it. A folder that cannot be listed yields
    // no entries, so the copy is made.
    if (ReadText(kept.path().string(), &r) == text && r > 0) return 1;
  }
  const std::optional<SettingsFileInfo> info = ReadSettingsFileInfo(path);
  const SettingsOwner owner = ReadSettingsOwner(text.c_str());
  // The copy is named by the type line's word and the serial; without a readable write time,
  // savedAt is 0.
  return CopyToHistory(disk, folder, path, owner.type, owner.serial,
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
  // When the write time cannot be read, savedAt stays 0.
  if (!error) {
    info.savedAt = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  }
  return info;
}

std::string SettingsFileProblem(const std::string& path, int modelIndex) {
  int r = 0;
  const std::string text = ReadText(path, &r);
  // Checks run in this order and the first failure is the answer: missing, unreadable, no known
  // model, another model, a serial the instrument cannot hold, then a control character in a
  // value.
  if (r == kSettingsFileNotFound) return "it is not there";
  if (r < 0) {
    return "it cannot be read (" +
           (r == kSettingsFileDenied ? std::string("permission denied") : SystemErrorText(r)) + ")";
  }
  const std::optional<SettingsFileInfo> info = ReadSettingsFileInfo(path);
  if (!info) return "it holds no settings this updater knows";
  if (modelIndex != kModelUnknown && info->modelIndex != modelIndex) {
    return "it holds the settings of a " + info->model;
  }
  if (!info->serial.empty() && !IsValidNewSerial(info->serial)) {
    return "its serial number is not one the instrument can hold (" + std::string(kNewSerialRule) +
           ")";
  }
  return UnsendableValue(text);
}

}  // namespace vorobsl
