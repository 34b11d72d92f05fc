/*
 * Decides whether a serial port this process has just opened is held by someone else, using two
 * checks in turn. First comes a UUCP lock file in lockDir that names a live process, under either
 * the name as given or the name of the device it resolves to. Then comes a scan of every numeric
 * /proc entry's fd directory for a descriptor on the same character device. This process's own pid
 * is skipped in both checks, so its own open and its own lock never count. Processes whose fd
 * directories cannot be read are passed over.
 */
#include "serial/posix_port_holders.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorobsl {

namespace {

// An empty string is no number, so "." and ".." and other non-numeric entries never pass as a pid
// or descriptor.
bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

// Each numeric entry is a link to one open file; stat follows it, and a match is a character
// device with the same device number.
bool HoldsDevice(const std::string& fdDir, dev_t device) {
  DIR* fds = opendir(fdDir.c_str());
  if (fds == nullptr) return false;  // gone, or not ours to see
  bool held = false;
  while (const dirent* entry = readdir(fds)) {
    struct stat target {};
    if (IsNumber(entry->d_name) && stat((fdDir + "/" + entry->d_name).c_str(), &target) == 0 &&
        S_ISCHR(target.st_mode) && target.st_rdev == device) {
      held = true;
      break;
    }
  }
  closedir(fds);
  return held;
}

bool OpenedByAnotherProcess(dev_t device) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  // Skipped because the caller's own descriptor is on the very device being tested.
  const std::string self = std::to_string(getpid());
  bool held = false;
  while (const dirent* entry = readdir(processes)) {
    if (!IsNumber(entry->d_name) || self == entry->d_name) continue;
    if (HoldsDevice(std::string("/proc/") + entry->d_name + "/fd", device)) {
      held = true;
      break;
    }
  }
  closedir(processes);
  return held;
}

// The pid a lock file holds: ten ASCII digits as most programs write it, or
// the four binary bytes of older ones; 0 when it holds neither.
pid_t LockOwner(const std::string& file) {
  // Read in binary so that a four-byte pid comes through unchanged.
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // strtol skips leading blanks and stops at the newline, so "      4321\n" gives 4321.
  const long ascii = std::strtol(text.c_str(), nullptr, 10);
  if (ascii > 0) return static_cast<pid_t>(ascii);
  // Only a file of exactly four bytes is taken as a binary pid, read in this machine's byte order.
  if (text.size() == sizeof(int32_t)) {
    int32_t binary = 0;
    std::memcpy(&binary, text.data(), sizeof binary);
    return binary > 0 ? static_cast<pid_t>(binary) : 0;
  }
  return 0;
}

// A lock left by a process that has gone is stale and holds nothing.
bool LockedByLiveProcess(const std::string& file) {
  const pid_t owner = LockOwner(file);
  // A lock with no readable pid, or with this process's own, holds nothing.
  if (owner <= 0 || owner == getpid()) return false;
  // Signal 0 sends nothing and only tests the pid: success, or EPERM (the process exists under
  // another user), means alive.
  return kill(owner, 0) == 0 || errno == EPERM;
}

}  // namespace

bool PortHeldElsewhere(int fd, const std::string& path, const std::string& lockDir) {
  namespace fs = std::filesystem;
  // Lock files are named LCK..<device>; for a /dev/serial/by-id link the given name is the link's
  // last part and the resolved one is the device's (e.g. ttyUSB0), so a lock under either counts.
  const std::string given = fs::path(path).filename().string();
  std::error_code error;
  // When canonical fails it yields an empty path, so this name is empty and the loop skips it.
  const std::string resolved = fs::canonical(path, error).filename().string();
  for (const std::string& name : {given, resolved}) {
    if (!name.empty() && LockedByLiveProcess(lockDir + "/LCK.." + name)) return true;
  }
  struct stat self {};
  // The device number of this descriptor is what other processes' descriptors are compared
  // against.
  return fstat(fd, &self) == 0 && OpenedByAnotherProcess(self.st_rdev);
}

}  // namespace vorobsl
