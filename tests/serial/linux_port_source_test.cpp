#include "serial/linux_port_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "serial/comm_port_enum.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::PtyPair;
using testing::TempDir;
using testing::WriteFileBytes;

// A miniature /sys/class/tty and /dev: what the kernel shows for a USB adapter,
// a real UART, a reserved ttyS without hardware and a virtual console.
class LinuxPortSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path root = dir_.Path();
    const fs::path usb = root / "devices/pci0000:00/usb1/1-2";
    fs::create_directories(usb / "1-2:1.0");
    WriteFileBytes((usb / "idVendor").string(), "0403\n");
    WriteFileBytes((usb / "idProduct").string(), "6001\n");
    WriteFileBytes((usb / "serial").string(), "A50285BI\n");
    WriteFileBytes((usb / "product").string(), "FT232R USB UART\n");
    WriteFileBytes((usb / "manufacturer").string(), "FTDI\n");
    fs::create_directories(root / "devices/pnp0/00:01");
    fs::create_directories(root / "dev");
    for (const char* name : {"ttyUSB0", "ttyS0", "ttyS1", "tty1", "ttyS10"}) {
      fs::create_directories(root / "class/tty" / name);
      WriteFileBytes((root / "dev" / name).string(), "");
    }
    fs::create_directory_symlink(usb / "1-2:1.0", root / "class/tty/ttyUSB0/device");
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10"}) {
      fs::create_directory_symlink(root / "devices/pnp0/00:01",
                                   root / "class/tty" / name / "device");
    }
    WriteFileBytes((root / "class/tty/ttyS0/type").string(), "4\n");
    WriteFileBytes((root / "class/tty/ttyS10/type").string(), "4\n");
    WriteFileBytes((root / "class/tty/ttyS1/type").string(), "0\n");
    // udev's stable name for the adapter, relative as udev makes it.
    fs::create_directories(root / "serial/by-id");
    fs::create_symlink("../../ttyUSB0",
                       root / "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  }

  TempDir dir_;
};

TEST_F(LinuxPortSourceTest, ListsPortsWithHardwareInNaturalOrder) {
  LinuxPortSource source(dir_.File("class/tty"), dir_.File("dev"), dir_.File("lock"),
                         dir_.File("serial/by-id"));
  std::vector<PortCandidate> ports;
  ASSERT_EQ(source.List(&ports), 3);
  EXPECT_EQ(ports[0].name, "ttyS0");
  EXPECT_EQ(ports[0].friendlyName, "Serial Port");
  EXPECT_FALSE(ports[0].isUsb);
  EXPECT_EQ(ports[1].name, "ttyS10");
  EXPECT_EQ(ports[2].name, "ttyUSB0");
  EXPECT_EQ(ports[2].friendlyName, "FTDI FT232R USB UART");
  EXPECT_TRUE(ports[2].isUsb);
  EXPECT_EQ(ports[2].usbVendorId, "0403");
  EXPECT_EQ(ports[2].usbProductId, "6001");
  EXPECT_EQ(ports[2].usbSerial, "A50285BI");
  EXPECT_EQ(ports[2].stablePath,
            dir_.File("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
  EXPECT_EQ(ports[0].usbVendorId, "");
  EXPECT_EQ(ports[0].stablePath, "");
  EXPECT_EQ(source.Probe("ttyS7"), kPortNotFound);
}

// Forced probing asks what the listing asks, so a ttyS the kernel keeps
// without a UART is absent either way, however its device node opens.
TEST_F(LinuxPortSourceTest, ProbingAgreesWithTheListing) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  namespace fs = std::filesystem;
  fs::remove(dir_.File("dev/ttyS1"));
  fs::create_symlink(pty.Path(), dir_.File("dev/ttyS1"));
  fs::remove(dir_.File("dev/ttyS0"));
  fs::create_symlink(pty.Path(), dir_.File("dev/ttyS0"));
  fs::create_directories(dir_.File("lock"));
  LinuxPortSource source(dir_.File("class/tty"), dir_.File("dev"), dir_.File("lock"));
  EXPECT_EQ(source.Probe("ttyS1"), kPortNotFound);
  EXPECT_EQ(source.Probe("ttyS0"), 1);
  // A node that is a plain file is no port at all.
  EXPECT_EQ(source.Probe("ttyS10"), kNotSerialPort);

  // A terminal program's lock file marks the port as in use, in the list too.
  WriteFileBytes(dir_.File("lock/LCK..ttyS0"), "  " + std::to_string(getppid()) + "\n");
  EXPECT_EQ(source.Probe("ttyS0"), kPortInUse);
  CommPortEntry list[8];
  int count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, true, source), 1);
  ASSERT_EQ(count, 1);  // ttyS10 and ttyUSB0 are plain files: no ports
  EXPECT_STREQ(list[0].name, "ttyS0");
  EXPECT_EQ(list[0].inUse, 1);
}

TEST_F(LinuxPortSourceTest, MissingClassFolderIsASourceFailure) {
  LinuxPortSource source(dir_.File("nowhere"), dir_.File("dev"));
  std::vector<PortCandidate> ports;
  EXPECT_EQ(source.List(&ports), -ENOENT);
}

}  // namespace
}  // namespace vorobsl
