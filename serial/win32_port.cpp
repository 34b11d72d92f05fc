#include "serial/win32_port.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/result_codes.h"

namespace vorobsl {

namespace {

HANDLE AsHandle(PortId id) {
  return reinterpret_cast<HANDLE>(id);
}

}  // namespace

int Win32OpenError(uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:  // no port has such a name
      return kPortNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return kOutOfMemory;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return kPortInUse;
    default:
      return kNotSerialPort;
  }
}

int Win32IoError(uint32_t error) {
  switch (error) {
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:  // what a USB-serial driver answers once its device is gone
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
      return kPortClosed;
    default:
      return -static_cast<int>(error);
  }
}

std::unique_ptr<PortDevice> MakeSystemPortDevice() {
  return std::make_unique<Win32Port>();
}

Win32Port::~Win32Port() {
  if (handle_ != kNoPortId) Close();
}

int Win32Port::Fail(uint32_t error, int code) {
  error_ = error;
  return code;
}

int Win32Port::Open(const char* name) {
  error_ = 0;
  const std::string path = std::string("\\\\.\\") + name;
  // No sharing: the port is ours alone until it is closed.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return Fail(error, Win32OpenError(error));
  }
  // A device that opens but has no line settings (NUL, a disk) is no serial port.
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &settings)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Fail(error != 0 ? error : ERROR_INVALID_FUNCTION, kNotSerialPort);
  }
  handle_ = reinterpret_cast<PortId>(handle);
  return 1;
}

int Win32Port::LastIoError() {
  const DWORD error = GetLastError();
  return Fail(error, Win32IoError(error));
}

int Win32Port::SizeQueues(size_t bytes) {
  error_ = 0;
  const DWORD size = static_cast<DWORD>(bytes);
  return SetupComm(AsHandle(handle_), size, size) ? 1 : LastIoError();
}

int Win32Port::Configure(uint32_t baud, ConfigureStep* failedStep) {
  error_ = 0;
  const HANDLE handle = AsHandle(handle_);
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (!GetCommState(handle, &settings)) {
    *failedStep = ConfigureStep::kReadSettings;
    return LastIoError();
  }
  settings.BaudRate = baud;
  settings.ByteSize = 8;
  settings.Parity = NOPARITY;
  settings.StopBits = ONESTOPBIT;
  settings.fBinary = TRUE;
  settings.fOutxCtsFlow = FALSE;
  settings.fOutX = FALSE;
  settings.fInX = FALSE;
  settings.fAbortOnError = FALSE;
  settings.fDtrControl = DTR_CONTROL_ENABLE;
  settings.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(handle, &settings)) {
    *failedStep = ConfigureStep::kApplySettings;
    return LastIoError();
  }
  // A read returns what has arrived at once, or waits kFirstByteWaitMs for the
  // first byte when nothing has; a write may take 100 ms plus 10 ms a byte.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = kFirstByteWaitMs;
  timeouts.WriteTotalTimeoutMultiplier = 10;
  timeouts.WriteTotalTimeoutConstant = 100;
  if (!SetCommTimeouts(handle, &timeouts)) {
    *failedStep = ConfigureStep::kSetTimeouts;
    return LastIoError();
  }
  DWORD errors = 0;
  ClearCommError(handle, &errors, nullptr);
  return 1;
}

int Win32Port::Queued(DWORD* bytes) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(AsHandle(handle_), &errors, &status)) return LastIoError();
  *bytes = status.cbInQue;
  return 1;
}

int Win32Port::Read(uint8_t* destination, size_t capacity) {
  error_ = 0;
  if (handle_ == kNoPortId) return kPortClosed;
  if (capacity == 0) return 0;
  // Windows returns from a read as soon as bytes are there; Wine waits out the
  // whole 100 ms unless the request is filled. So no read asks for more than
  // is queued: when nothing is, one byte is waited for, then what followed it.
  const HANDLE handle = AsHandle(handle_);
  DWORD queued = 0;
  int r = Queued(&queued);
  if (r < 0) return r;
  DWORD first = 0;
  if (queued == 0) {
    if (!ReadFile(handle, destination, 1, &first, nullptr)) return LastIoError();
    if (first == 0) return 0;
    r = Queued(&queued);
    if (r < 0) return r;
  }
  const DWORD wanted = std::min<DWORD>(queued, static_cast<DWORD>(capacity) - first);
  DWORD rest = 0;
  if (wanted > 0 && !ReadFile(handle, destination + first, wanted, &rest, nullptr)) {
    return LastIoError();
  }
  return static_cast<int>(first + rest);
}

int Win32Port::Write(const uint8_t* source, size_t count) {
  error_ = 0;
  if (handle_ == kNoPortId) return kPortClosed;
  DWORD n = 0;
  if (!WriteFile(AsHandle(handle_), source, static_cast<DWORD>(count), &n, nullptr)) {
    return LastIoError();
  }
  return static_cast<int>(n);
}

void Win32Port::Purge() {
  if (handle_ != kNoPortId) PurgeComm(AsHandle(handle_), PURGE_RXCLEAR);
}

int Win32Port::Close() {
  error_ = 0;
  if (handle_ == kNoPortId) return 0;
  const BOOL closed = CloseHandle(AsHandle(handle_));
  handle_ = kNoPortId;
  return closed ? 1 : LastIoError();
}

}  // namespace vorobsl
