#include "protocol/instrument/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "serial/result_codes.h"

namespace vorobsl {

namespace {

// The character after the double quote that follows key, or null.
const char* ValueAfter(const char* file, const char* key) {
  const char* found = std::strstr(file, key);
  if (found == nullptr) return nullptr;
  const char* quote = std::strchr(found + std::strlen(key), '"');
  return quote != nullptr ? quote + 1 : nullptr;
}

int FileOpenError(int error) {
  switch (error) {
    case ENOENT:
      return kSettingsFileNotFound;
    case EACCES:
      return kSettingsFileDenied;
    case EBADF:
      return kSettingsFileBadHandle;
    default:
      return -error;
  }
}

}  // namespace

void AppendSetting(std::string* file, const char* key, const char* value) {
  file->append(key).append("=\"").append(value).append("\"\r\n");
}

void AppendSetting(std::string* file, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  AppendSetting(file, key, text);
}

void AppendSetting(std::string* file, const char* key, const uint8_t (&values)[5]) {
  char text[24];
  std::snprintf(text, sizeof text, "%u %u %u %u %u", values[0], values[1], values[2], values[3],
                values[4]);
  AppendSetting(file, key, text);
}

bool LookUpText(const char* file, const char* key, char* destination, size_t capacity) {
  destination[0] = '\0';
  const char* value = ValueAfter(file, key);
  if (value == nullptr) return false;
  // A damaged file (a quote missing) must not hand a line break, and the line
  // after it, to a "set" command.
  size_t length = std::strcspn(value, "\"\r\n");
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(destination, value, length);
  destination[length] = '\0';
  return length > 0;
}

bool LookUpNumber(const char* file, const char* key, uint32_t* destination) {
  const char* value = ValueAfter(file, key);
  if (value == nullptr) return false;
  // Signed values written in decimal come back as their 32-bit pattern.
  *destination = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
  return true;
}

FileReplacement::~FileReplacement() {
  Drop();
}

void FileReplacement::Drop() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temporary_.c_str());
}

int FileReplacement::Open(const char* path) {
  Drop();
  path_ = path;
  temporary_ = path_ + ".tmp";
  fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? -errno : 1;
}

int FileReplacement::Commit(const std::string& bytes) {
  if (fd_ < 0) return -EBADF;
  int error = 0;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  // On disk before it takes the old file's place, so no crash can leave a
  // half-written file under the settings file's name.
  if (error == 0 && fsync(fd_) != 0) error = errno;
  if (close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary_.c_str());
    return -error;
  }
  return 1;
}

int LoadSettingsFile(const char* path, std::unique_ptr<char[]>* text) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileOpenError(errno);
  int result = 1;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    result = -errno;
  } else {
    const size_t size = static_cast<size_t>(status.st_size);
    text->reset(new (std::nothrow) char[size + 1]());
    if (!*text) {
      result = kOutOfMemory;
    } else {
      size_t done = 0;
      while (done < size) {
        const ssize_t n = read(fd, text->get() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          result = -errno;
          break;
        }
        if (n == 0) break;  // shorter than it was a moment ago
        done += static_cast<size_t>(n);
      }
    }
  }
  close(fd);
  return result;
}

}  // namespace vorobsl
