// The files the updater keeps in its data folder (host/data_folder.h).
#pragma once

#include <filesystem>
#include <string>

#include "host/disk_steps.h"

namespace vorobsl {

// The log file's name in a data folder.
std::string ErrorsFileName(const std::string& folder);
// The settings file an update of model saves to and restores from.
std::string SettingsFileName(const std::string& folder, const std::string& model);

// A new file of its own in folder (made when missing): stem + suffix, else
// stem-2 + suffix, stem-3 ..., the first name nothing has, created empty in
// one step so that no other thread or program takes it too. Its path, or ""
// with the negated system error in *r (1 otherwise). Its steps are taken on disk.
std::string ClaimNewFile(const Disk& disk, const std::string& folder, const std::string& stem,
                         const std::string& suffix, int* r);

// Whether file, found in a folder of the data folder, is a regular file or a
// link to one: what the updater reads there. Anything else (a FIFO, a
// socket, a device, a folder) is passed over unopened: opening a FIFO waits
// for a writer for ever.
bool IsRegularFile(const std::filesystem::directory_entry& file);

// Whether the updater can keep its files in folder: made when missing, and a
// file written there and removed again, each step on disk. 1, or the negated
// system error.
int CheckFolderWritable(const Disk& disk, const std::string& folder);

}  // namespace vorobsl
