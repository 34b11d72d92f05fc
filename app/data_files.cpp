#include "app/data_files.h"

#include <filesystem>

namespace vorobsl {

std::string ErrorsFileName(const std::string& folder) {
  // The window has always named its log after its design-time caption.
  return (std::filesystem::path(folder) / "frmMain.errors.txt").string();
}

std::string SettingsFileName(const std::string& folder, const std::string& model) {
  return (std::filesystem::path(folder) / (model + ".settings.txt")).string();
}

}  // namespace vorobsl
