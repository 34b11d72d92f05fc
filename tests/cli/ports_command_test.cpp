/*
 * Runs vorobsl ports over a scripted list of serial ports and checks the table and the JSON
 * document it prints. Each port's state comes from what the source's opens map says an open
 * attempt returns. A port that was not listed still appears under --all, as shown when the list is
 * empty.
 */
#include "cli/ports_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "host/result_codes.h"
#include "tests/support/scripted_port_source.h"

namespace vorobsl::cli {
namespace {

using testing::ScriptedPortSource;

TEST(PortsCommandTest, ListsPortsUnderHeadersWithTheAdaptersIdentity) {
  ScriptedPortSource source;
  source.Add("ttyS0", "Serial Port");
  source.Add("ttyUSB0", "FTDI FT232R USB UART", true);
  // listed[1] is ttyUSB0, the second port added. Its vendor and product IDs print together as
  // "0403:6001".
  source.listed[1].usbVendorId = "0403";
  source.listed[1].usbProductId = "6001";
  source.listed[1].usbSerial = "A50285BI";
  source.listed[1].stablePath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  // kPortInUse makes the STATE column read "in use". ttyS0, which has no entry in opens, reads
  // "free".
  source.opens["ttyUSB0"] = kPortInUse;
  std::ostringstream out;
  EXPECT_EQ(RunPorts(Options{}, source, out), 0);
  // Each column is as wide as its longest value plus two spaces, and a value that is absent prints
  // as "-".
  EXPECT_EQ(out.str(),
            "PORT     DESCRIPTION           USB ID     SERIAL    STATE   STABLE PATH\n"
            "ttyS0    Serial Port           -          -         free    -\n"
            "ttyUSB0  FTDI FT232R USB UART  0403:6001  A50285BI  in use  "
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n");
}

// The window offers 8 ports; a rack of adapters has more, and every one is listed.
TEST(PortsCommandTest, ListsEveryPortOfARack) {
  ScriptedPortSource source;
  for (int i = 0; i < 12; ++i)
    source.Add("ttyUSB" + std::to_string(i), "USB Serial", true);
  std::ostringstream out;
  Options json;
  json.json = true;
  // The JSON document's "ports" array holds all twelve ports, in the order they were added.
  RunPorts(json, source, out);
  const nlohmann::json listed = nlohmann::json::parse(out.str())["ports"];
  ASSERT_EQ(listed.size(), 12u);
  EXPECT_EQ(listed[11]["port"], "ttyUSB11");
}

TEST(PortsCommandTest, SaysSoWhenThereAreNone) {
  ScriptedPortSource source;
  std::ostringstream out;
  RunPorts(Options{}, source, out);
  EXPECT_EQ(out.str(), "No Comm Ports Found\n");
  Options all;
  all.all = true;
  // With --all, ttyS1 is listed even though it was never added, because an open on it returns 1.
  // It gets the description "Comm Port (UKN)".
  source.opens["ttyS1"] = 1;
  out.str("");
  RunPorts(all, source, out);
  EXPECT_EQ(out.str(),
            "PORT   DESCRIPTION      USB ID  SERIAL  STATE  STABLE PATH\n"
            "ttyS1  Comm Port (UKN)  -       -       free   -\n");
}

}  // namespace
}  // namespace vorobsl::cli
