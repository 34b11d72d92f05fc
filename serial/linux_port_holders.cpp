#include "serial/linux_port_holders.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

// The multiplexer every pseudo-terminal master is opened through (/dev/ptmx).
bool IsPtyMaster(const struct stat& target) {
  return S_ISCHR(target.st_mode) && major(target.st_rdev) == 5 && minor(target.st_rdev) == 2;
}

// The N of /dev/pts/N whose master fdInfo (a /proc/PID/fdinfo/FD) describes; -1 when none.
long MasterIndex(const std::string& fdInfo) {
  std::ifstream in(fdInfo);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("tty-index:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10);
  }
  return -1;
}

// Whether a process holds the device, not counting a pseudo-terminal's own
// peer: whoever holds the master of pts ptyIndex (a socat pair, an emulator
// built on openpty()) is the other end of the line, and keeps the slave open
// for its own reasons.
bool HoldsDevice(const std::string& processDir, dev_t device, long ptyIndex) {
  const std::string fdDir = processDir + "/fd";
  DIR* fds = opendir(fdDir.c_str());
  if (fds == nullptr) return false;  // gone, or not ours to see
  bool slave = false;
  bool master = false;
  while (const dirent* entry = readdir(fds)) {
    struct stat target {};
    if (!IsNumber(entry->d_name) || stat((fdDir + "/" + entry->d_name).c_str(), &target) != 0) {
      continue;
    }
    if (S_ISCHR(target.st_mode) && target.st_rdev == device) {
      slave = true;
    } else if (ptyIndex >= 0 && IsPtyMaster(target) &&
               MasterIndex(processDir + "/fdinfo/" + entry->d_name) == ptyIndex) {
      master = true;
    }
  }
  closedir(fds);
  return slave && !master;
}

bool OpenedByAnotherProcess(dev_t device, long ptyIndex) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  const std::string self = std::to_string(getpid());
  bool held = false;
  while (const dirent* entry = readdir(processes)) {
    if (!IsNumber(entry->d_name) || self == entry->d_name) continue;
    if (HoldsDevice(std::string("/proc/") + entry->d_name, device, ptyIndex)) {
      held = true;
      break;
    }
  }
  closedir(processes);
  return held;
}

// N when fd is the slave /dev/pts/N of a pseudo-terminal, else -1.
long PtyIndex(int fd) {
  char name[64];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  constexpr const char* kPts = "/dev/pts/";
  if (std::strncmp(name, kPts, std::strlen(kPts)) != 0) return -1;
  const char* digits = name + std::strlen(kPts);
  return IsNumber(digits) ? std::strtol(digits, nullptr, 10) : -1;
}

// The pid a lock file holds: ten ASCII digits as most programs write it, or
// the four binary bytes of older ones; 0 when it holds neither.
pid_t LockOwner(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long ascii = std::strtol(text.c_str(), nullptr, 10);
  if (ascii > 0) return static_cast<pid_t>(ascii);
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
  if (owner <= 0 || owner == getpid()) return false;
  return kill(owner, 0) == 0 || errno == EPERM;
}

}  // namespace

bool PortHeldElsewhere(int fd, const std::string& path, const std::string& lockDir) {
  namespace fs = std::filesystem;
  const std::string given = fs::path(path).filename().string();
  std::error_code error;
  const std::string resolved = fs::canonical(path, error).filename().string();
  for (const std::string& name : {given, resolved}) {
    if (!name.empty() && LockedByLiveProcess(lockDir + "/LCK.." + name)) return true;
  }
  struct stat self {};
  return fstat(fd, &self) == 0 && OpenedByAnotherProcess(self.st_rdev, PtyIndex(fd));
}

}  // namespace vorobsl
