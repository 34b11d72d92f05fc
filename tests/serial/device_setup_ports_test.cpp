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

// Which ports are USB adapters, told by the buses their devices came from
// (instance IDs as Windows reports them for each kind of port).
TEST(DeviceSetupPortsTest, UsbAdaptersByInstancePath) {
  struct Case {
    const char* what;
    std::vector<std::string> path;
    bool usb;
  };
  const Case cases[] = {
      {"CDC ACM", {"USB\\VID_2341&PID_0043\\75735303", "USB\\ROOT_HUB30\\4&1A2B&0&0"}, true},
      {"a function of a composite device",
       {"USB\\VID_0483&PID_5740&MI_00\\6&2F1C&0&0000", "USB\\VID_0483&PID_5740\\206B"},
       true},
      {"on the maker's bus",
       {"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", "USB\\VID_0403&PID_6001\\A50285BI"},
       true},
      {"in lower case",
       {"ftdibus\\vid_0403+pid_6001+a5\\0000", "usb\\vid_0403&pid_6001\\a5"},
       true},
      {"the built-in port", {"ACPI\\PNP0501\\0", "ACPI\\PNP0A08\\0"}, false},
      {"a PCI card's port", {"MF\\PCI#VEN_1415&DEV_C158\\0", "PCI\\VEN_1415&DEV_C158\\3"}, false},
      // A Bluetooth link's port: its radio is on USB, two levels down.
      {"Bluetooth",
       {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}\\7&1&0", "BTH\\MS_BTHBRB\\6&2&0&1",
        "USB\\VID_8087&PID_0A2B\\5&3"},
       false},
      {"a virtual port driver's", {"ROOT\\PORTS\\0000", "HTREE\\ROOT\\0"}, false},
      {"an enumerator only named like USB", {"USBSER\\0000", "ROOT\\X\\0"}, false},
      {"nothing told", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UsbAdapter(c.path), c.usb) << c.what;
  // What the list makes of it, whatever the location says.
  const std::vector<PortCandidate> ports = PortsFromDeviceSetup({
      {"USB Serial Port (COM7)", "Port_#0001.Hub_#0004", cases[2].path},
      {"Communications Port (COM1)", "", cases[4].path},
  });
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].name, "COM1");
  EXPECT_FALSE(ports[0].isUsb);
  EXPECT_EQ(ports[1].name, "COM7");
  EXPECT_TRUE(ports[1].isUsb);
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
