/*
 * Makes a folder and its parents, judging success only by whether a folder is there afterwards, so
 * one that already exists passes.
 */
#include "host/data_folder.h"

#include <filesystem>

namespace vorobsl {

bool MakeDataFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace vorobsl
