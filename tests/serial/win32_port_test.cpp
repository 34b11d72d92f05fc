// The Windows port device against the system: what Wine or Windows answers.
#include "serial/win32_port.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "serial/voro_serial.h"
#include "serial/win32_port_source.h"
#include "tests/support/log_capture.h"

namespace vorobsl {
namespace {

using testing::LogCapture;

// Each system error is mapped twice: Win32OpenError gives what VSOpen reports, and Win32IoError
// gives what a read or write reports. Errors that leave the device gone or unusable become
// kPortClosed for I/O, and the rest pass through negated.
TEST(Win32PortTest, MapsSystemErrors) {
  struct Case {
    DWORD error;
    int open;
    int io;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, kPortNotFound, -ERROR_FILE_NOT_FOUND},
      {ERROR_PATH_NOT_FOUND, kPortNotFound, -ERROR_PATH_NOT_FOUND},
      {ERROR_FILENAME_EXCED_RANGE, kPortNotFound, -ERROR_FILENAME_EXCED_RANGE},
      {ERROR_TOO_MANY_OPEN_FILES, kOutOfMemory, -ERROR_TOO_MANY_OPEN_FILES},
      {ERROR_NOT_ENOUGH_MEMORY, kOutOfMemory, -ERROR_NOT_ENOUGH_MEMORY},
      {ERROR_ACCESS_DENIED, kPortInUse, kPortClosed},
      {ERROR_SHARING_VIOLATION, kPortInUse, -ERROR_SHARING_VIOLATION},
      {ERROR_INVALID_HANDLE, kNotSerialPort, kPortClosed},
      {ERROR_NOT_READY, kNotSerialPort, kPortClosed},  // never -21, which reads as "no answer"
      {ERROR_DEVICE_NOT_CONNECTED, kNotSerialPort, kPortClosed},
      {ERROR_GEN_FAILURE, kNotSerialPort, kPortClosed},
      {ERROR_INVALID_NAME, kNotSerialPort, -ERROR_INVALID_NAME},
      {ERROR_INVALID_PARAMETER, kNotSerialPort, -ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win32OpenError(c.error), c.open) << c.error;
    EXPECT_EQ(Win32IoError(c.error), c.io) << c.error;
  }
}

TEST(Win32PortTest, AMissingPortIsNotFoundAndLogged) {
  LogCapture log;
  EngineContext portContext;
  VoroSerial port(log.Log(), portContext);
  // COM199 is expected to be absent, so the open reports not found, the record stays closed and a
  // later close returns 0.
  EXPECT_EQ(VSOpen(&port, "COM199", 9600), kPortNotFound);
  EXPECT_FALSE(VSIsOpen(&port));
  EXPECT_TRUE(log.Has("COM199", "VSOpen failed to open comm port (error 2)"));
  EXPECT_EQ(VSClose(&port), 0);
}

TEST(Win32PortTest, ADeviceWithoutLineSettingsIsNoSerialPort) {
  LogCapture log;
  EngineContext portContext;
  VoroSerial port(log.Log(), portContext);
  // NUL opens as a file but has no line settings, so it is refused as no serial port. The log is
  // matched only up to the error number, which is left free.
  EXPECT_EQ(VSOpen(&port, "NUL", 9600), kNotSerialPort);
  EXPECT_FALSE(VSIsOpen(&port));
  EXPECT_TRUE(log.Contains("NUL: VSOpen failed to open comm port (error "));
}

// A name is never cut to fit: one no device has is refused by the system.
TEST(Win32PortTest, ALongNameIsOpenedWhole) {
  Win32Port port;
  EXPECT_LT(port.Open(("COM5" + std::string(120, 'x')).c_str()), 0);
  // After a failed open the port holds no id.
  EXPECT_EQ(port.Id(), kNoPortId);
}

TEST(Win32PortTest, ProbesComOneToSixteen) {
  Win32PortSource source;
  const std::vector<std::string> names = source.ProbeNames();
  // ProbeNames always gives COM1 through COM16 in order, whatever ports are installed.
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names.front(), "COM1");
  EXPECT_EQ(names.back(), "COM16");
  EXPECT_EQ(source.Probe("COM199"), kPortNotFound);
}

bool UnderWine() {
  // Wine's ntdll exports wine_get_version and Windows' does not, which tells the two apart at run
  // time.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(Win32PortTest, APortOpenHereIsInUseForTheNextOpen) {
  if (UnderWine()) GTEST_SKIP() << "Wine does not enforce the exclusive open of a COM port";
  Win32PortSource source;
  std::vector<PortCandidate> ports;
  source.List(&ports);
  Win32Port first;
  // Tries each listed port and tests only the first one that opens, passing over ports that fail
  // to open.
  for (const PortCandidate& port : ports) {
    if (first.Open(port.name.c_str()) != 1) continue;
    Win32Port second;
    EXPECT_EQ(second.Open(port.name.c_str()), kPortInUse) << port.name;
    // A probe sees the same in-use state as a second open, and once first is closed it sees the
    // port free again.
    EXPECT_EQ(source.Probe(port.name), kPortInUse) << port.name;
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(source.Probe(port.name), 1) << port.name;
    return;
  }
  GTEST_SKIP() << "no free comm port on this machine";
}

}  // namespace
}  // namespace vorobsl
