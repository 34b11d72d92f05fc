#include "serial/linux_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "host/result_codes.h"

namespace vorobsl {

namespace {

// The system's errors keep apart those the user can act on; any other (a
// directory...) says only that this is no port to use, and never a number
// that means something else here.
int OpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:  // a ttyS port without hardware behind it
    case ENOTDIR:
    case ENAMETOOLONG:  // no port has such a name
      return kPortNotFound;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return kOutOfMemory;
    case EBUSY:
    case EWOULDBLOCK:
      return kPortInUse;
    case EACCES:
    case EPERM:
      return kPortNoPermission;
    default:
      return kNotSerialPort;
  }
}

// Errors once the port is open: a vanished device or a closed far end means
// the port is gone, which the layers above know as a closed port.
int IoError(int error) {
  switch (error) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case EBADF:
      return kPortClosed;
    default:
      return -error;
  }
}

speed_t SpeedFor(uint32_t baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

// Real time, whatever clock the engine runs on: the kernel waits in real time.
int ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - since)
                              .count());
}

// Waits up to timeoutMs for events on fd; retries after signals.
int PollFor(int fd, short events, int timeoutMs, short* revents) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    pollfd entry{fd, events, 0};
    const int left = timeoutMs - ElapsedMs(start);
    const int r = poll(&entry, 1, left > 0 ? left : 0);
    if (r >= 0 || errno != EINTR) {
      *revents = entry.revents;
      return r;
    }
  }
}

}  // namespace

std::unique_ptr<PortDevice> MakeSystemPortDevice() {
  return std::make_unique<LinuxPort>();
}

LinuxPort::~LinuxPort() {
  if (fd_ >= 0) Close();
}

int LinuxPort::Fail(int error, int code) {
  error_ = error;
  return code;
}

int LinuxPort::Open(const char* name) {
  error_ = 0;
  const std::string path = std::strchr(name, '/') != nullptr ? name : std::string("/dev/") + name;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(errno, OpenError(errno));
  const int r = Check(fd, path);
  if (r < 0) {
    close(fd);
    return r;
  }
  // Exclusive use: the advisory lock keeps out every program that also locks
  // (and other records of ours); TIOCEXCL keeps out the rest, except root.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    close(fd);
    return Fail(error, OpenError(error));
  }
  ioctl(fd, TIOCEXCL);
  latency_.Ask(fd, path);
  fd_ = fd;
  return 1;
}

int LinuxPort::Check(int fd, const std::string& path) {
  struct stat device {};
  if (fstat(fd, &device) != 0) return Fail(errno, OpenError(errno));
  if (!S_ISCHR(device.st_mode)) return Fail(ENOTTY, kNotSerialPort);  // a file, a pipe
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    // No line settings (/dev/null, /dev/zero): a device, but no serial port.
    return Fail(errno, errno == ENOTTY || errno == EINVAL ? kNotSerialPort : OpenError(errno));
  }
  // A legacy ttyS without a UART opens like any port; only its driver knows
  // that nothing is there, and the port list asks it the same question.
  serial_struct line{};
  if (ioctl(fd, TIOCGSERIAL, &line) == 0 && line.type == PORT_UNKNOWN) {
    return Fail(ENODEV, kPortNotFound);
  }
  if (PortHeldElsewhere(fd, path, lockDir_)) return Fail(EBUSY, kPortInUse);
  return 1;
}

int LinuxPort::Configure(uint32_t baud, ConfigureStep* failedStep) {
  error_ = 0;
  termios settings{};
  if (tcgetattr(fd_, &settings) != 0) {
    *failedStep = ConfigureStep::kReadSettings;
    return Fail(errno, IoError(errno));
  }
  *failedStep = ConfigureStep::kApplySettings;
  const speed_t speed = SpeedFor(baud);
  if (speed == B0) return Fail(EINVAL, kOutOfRange);
  cfmakeraw(&settings);
  settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) return Fail(errno, IoError(errno));
  int lines = TIOCM_DTR | TIOCM_RTS;
  // Pseudo-terminals have no modem lines and say so; that is no failure.
  if (ioctl(fd_, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
    return Fail(errno, IoError(errno));
  }
  return 1;
}

int LinuxPort::Read(uint8_t* destination, size_t capacity) {
  error_ = 0;
  if (fd_ < 0) return kPortClosed;
  if (capacity == 0) return 0;
  ssize_t n = read(fd_, destination, capacity);
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno, IoError(errno));

  short revents = 0;
  const int ready = PollFor(fd_, POLLIN, kFirstByteWaitMs, &revents);
  if (ready < 0) return Fail(errno, IoError(errno));
  if (ready == 0) return 0;
  n = read(fd_, destination, capacity);
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno, IoError(errno));
  // Woken without data: the far end hung up. Report it rather than let the
  // caller poll a dead line in a loop.
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) return kPortClosed;
  return n == 0 ? kPortClosed : 0;
}

int LinuxPort::Write(const uint8_t* source, size_t count) {
  error_ = 0;
  if (fd_ < 0) return kPortClosed;
  const int limitMs = 100 + 10 * static_cast<int>(count);
  const auto start = std::chrono::steady_clock::now();
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd_, source + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return Fail(errno, IoError(errno));
    const int left = limitMs - ElapsedMs(start);
    short revents = 0;
    if (left <= 0 || PollFor(fd_, POLLOUT, left, &revents) <= 0) break;  // write time-out
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) return kPortClosed;
  }
  return static_cast<int>(done);
}

void LinuxPort::Purge() {
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

int LinuxPort::Close() {
  error_ = 0;
  if (fd_ < 0) return 0;
  latency_.PutBack(fd_);
  ioctl(fd_, TIOCNXCL);  // the exclusive flag outlives our descriptor on some drivers
  const int r = close(fd_);
  fd_ = -1;
  return r == 0 ? 1 : Fail(errno, IoError(errno));
}

}  // namespace vorobsl
