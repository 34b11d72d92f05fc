#include "serial/comm_port_enum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "serial/linux_port_source.h"
#include "serial/result_codes.h"
#include "serial/voro_serial.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::LogCapture;
using testing::ScriptedPortSource;
using testing::TempDir;
using testing::WriteFileBytes;

std::vector<std::string> Names(const CommPortEntry* list, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.emplace_back(list[i].name);
  return names;
}

TEST(CommPortEnumTest, BuildsEntriesFromTheSystemList) {
  ScriptedPortSource source;
  source.listed = {{"ttyS0", "Serial Port", false},
                   {"ttyUSB0", "FTDI FT232R USB UART", true},
                   {"ttyUSB1", "", true},
                   {"ttyACM0", "Gone Before Opening", true},
                   {"ttyUSB0", "Listed Twice", true}};
  source.opens = {{"ttyS0", 1}, {"ttyUSB0", kPortInUse}, {"ttyUSB1", kPortNoPermission}};
  CommPortEntry list[8];
  int count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), 3);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1"}));
  EXPECT_STREQ(list[0].displayName, "ttyS0 Serial Port");
  EXPECT_EQ(list[0].isUsb, 0);
  EXPECT_EQ(list[0].inUse, 0);
  EXPECT_STREQ(list[1].displayName, "ttyUSB0 FTDI FT232R USB UART");
  EXPECT_EQ(list[1].isUsb, 1);
  EXPECT_EQ(list[1].inUse, 1);
  // Without permission the port is shown, not in use: opening it then says how to get access.
  EXPECT_STREQ(list[2].displayName, "ttyUSB1");
  EXPECT_EQ(list[2].inUse, 0);
  EXPECT_EQ(list[3].name[0], '\0');
}

TEST(CommPortEnumTest, CapacityKeepsTheFirstPortsAndNamesStayInTheirFields) {
  ScriptedPortSource source;
  source.listed.push_back({std::string(32, 'n'), "Too Long To Open", false});
  source.opens[std::string(32, 'n')] = 1;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "ttyUSB" + std::to_string(i);
    source.listed.push_back({name, std::string(60, 'x'), true});
    source.opens[name] = 1;
  }
  CommPortEntry list[8];
  int count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), 8);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(std::string(list[0].name), "ttyUSB0");
  EXPECT_EQ(std::string(list[7].name), "ttyUSB7");
  EXPECT_EQ(std::string(list[0].displayName).size(), 40u);
}

TEST(CommPortEnumTest, ForcedProbingAddsPortsOnlyWhenItFindsMore) {
  ScriptedPortSource source;
  source.listed = {{"ttyS0", "Serial Port", false}};
  source.opens = {{"ttyS0", 1}, {"ttyS2", kPortInUse}};
  CommPortEntry list[8];
  int count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, true, source), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(list[1].name, "ttyS2");
  EXPECT_STREQ(list[1].displayName, "ttyS2 Comm Port (UKN)");
  EXPECT_EQ(list[1].isUsb, 1);
  EXPECT_EQ(list[1].inUse, 1);

  // The system already found two ports: probing two adds nothing, even other names.
  source.listed = {{"ttyUSB0", "A", true}, {"ttyUSB1", "B", true}};
  source.opens = {{"ttyUSB0", 1}, {"ttyUSB1", 1}, {"ttyS0", 1}, {"ttyS2", 1}};
  count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, true, source), 2);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
}

TEST(CommPortEnumTest, ArgumentsAndSourceFailures) {
  ScriptedPortSource source;
  CommPortEntry list[2];
  list[0].name[0] = 'Z';
  int count = 0;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), kOutOfRange);
  EXPECT_EQ(list[0].name[0], 'Z');
  EXPECT_EQ(CommPortEnum(nullptr, nullptr, &count, false, source), kMissingArgument);
  EXPECT_EQ(CommPortEnum(nullptr, list, nullptr, false, source), kMissingArgument);

  LogCapture capture;
  VoroSerial record(capture.Log());
  source.listResult = -13;
  count = 2;
  EXPECT_EQ(CommPortEnum(&record, list, &count, false, source), -1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(capture.Has("", "CommPortEnum failed with MSWin error: \"13\""));
  VoroSerial silent;
  count = 2;
  EXPECT_EQ(CommPortEnum(&silent, list, &count, false, source), -13);
}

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
  }

  TempDir dir_;
};

TEST_F(LinuxPortSourceTest, ListsPortsWithHardwareInNaturalOrder) {
  LinuxPortSource source(dir_.File("class/tty"), dir_.File("dev"));
  std::vector<PortCandidate> ports;
  ASSERT_EQ(source.List(&ports), 3);
  EXPECT_EQ(ports[0].name, "ttyS0");
  EXPECT_EQ(ports[0].friendlyName, "Serial Port");
  EXPECT_FALSE(ports[0].isUsb);
  EXPECT_EQ(ports[1].name, "ttyS10");
  EXPECT_EQ(ports[2].name, "ttyUSB0");
  EXPECT_EQ(ports[2].friendlyName, "FTDI FT232R USB UART");
  EXPECT_TRUE(ports[2].isUsb);
  EXPECT_EQ(source.Probe("ttyS0"), 1);
  EXPECT_EQ(source.Probe("ttyS7"), kPortNotFound);
}

TEST_F(LinuxPortSourceTest, MissingClassFolderIsASourceFailure) {
  LinuxPortSource source(dir_.File("nowhere"), dir_.File("dev"));
  std::vector<PortCandidate> ports;
  EXPECT_EQ(source.List(&ports), -ENOENT);
}

}  // namespace
}  // namespace vorobsl
