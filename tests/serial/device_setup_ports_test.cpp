#include "serial/device_setup_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/comm_port_enum.h"
#include "tests/support/scripted_port_source.h"

namespace vorobsl {
namespace {

TEST(DeviceSetupPortsTest, SplitsFriendlyNames) {
  struct Case {
    const char* friendly;
    bool names;
    const char* name;
    const char* label;
  };
  const Case cases[] = {
      {"USB Serial Port (COM5)", true, "COM5", "USB Serial Port"},
      {"Communications Port(COM1)", true, "COM1", "Communications Port"},  // cut at the parenthesis
      {"Virtual Port (COM123456789)", true, "COM123", "Virtual Port"},     // at most 6 characters
      {"Broken (COM7", true, "COM7", "Broken"},
      {"(COM2)", true, "COM2", ""},
      {"Printer Port (LPT1)", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string name;
    std::string label;
    EXPECT_EQ(SplitFriendlyName(c.friendly, &name, &label), c.names) << c.friendly;
    if (!c.names) continue;
    EXPECT_EQ(name, c.name) << c.friendly;
    EXPECT_EQ(label, c.label) << c.friendly;
  }
}

// What the device-setup interface reports, through the list the user sees.
TEST(DeviceSetupPortsTest, DevicesBecomeListEntries) {
  testing::ScriptedPortSource source;
  source.listed = PortsFromDeviceSetup({
      {"Communications Port (COM1)", "PCI bus 0, device 22"},
      {"USB Serial Port (COM5)", "USB 2.0 Hub Port 3"},
      {"Bluetooth Device", "USB..."},  // names no port
      {"Usb Wrongly Cased (COM8)", "usb port 1"},
      {"USB Serial Port (COM9)", "USB Port 2"},
  });
  source.opens = {{"COM1", 1}, {"COM5", 1}, {"COM8", kPortInUse}, {"COM9", -31}};
  CommPortEntry list[8];
  int count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), 3);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(list[0].displayName, "COM1 Communications Port");
  EXPECT_EQ(list[0].isUsb, 0);
  EXPECT_STREQ(list[1].name, "COM5");
  EXPECT_STREQ(list[1].displayName, "COM5 USB Serial Port");
  EXPECT_EQ(list[1].isUsb, 1);
  EXPECT_STREQ(list[2].name, "COM8");
  EXPECT_EQ(list[2].isUsb, 0);  // "USB" must begin the location in capitals
  EXPECT_EQ(list[2].inUse, 1);
}

// Windows reports its devices in the order it found them; people look for
// COM3 before COM12.
TEST(DeviceSetupPortsTest, DevicesInNaturalOrder) {
  const std::vector<PortCandidate> ports = PortsFromDeviceSetup({
      {"USB Serial Port (COM12)", "USB Port 1"},
      {"Communications Port (COM3)", "PCI bus 0"},
      {"USB Serial Port (COM10)", "USB Port 2"},
      {"Communications Port (COM1)", "PCI bus 0"},
  });
  std::vector<std::string> names;
  for (const PortCandidate& port : ports)
    names.push_back(port.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM3", "COM10", "COM12"}));
  EXPECT_TRUE(ports[3].isUsb);
}

TEST(DeviceSetupPortsTest, DeviceMapNamesInNaturalOrderOnce) {
  const std::vector<PortCandidate> ports =
      PortsFromDeviceMap({"COM10", "COM2", "", "COM1", "COM2"});
  std::vector<std::string> names;
  for (const PortCandidate& port : ports) {
    names.push_back(port.name);
    EXPECT_EQ(port.friendlyName, "");
    EXPECT_FALSE(port.isUsb);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM10"}));
}

}  // namespace
}  // namespace vorobsl
