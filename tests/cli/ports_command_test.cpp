#include "cli/ports_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/result_codes.h"
#include "tests/support/scripted_port_source.h"

namespace vorobsl::cli {
namespace {

using testing::ScriptedPortSource;

TEST(PortsCommandTest, ListsPortsWithTheirFlags) {
  ScriptedPortSource source;
  source.Add("ttyS0", "Serial Port");
  source.Add("ttyUSB0", "FTDI FT232R USB UART", true);
  source.opens["ttyUSB0"] = kPortInUse;
  std::ostringstream out;
  EXPECT_EQ(RunPorts(Options{}, source, out), 0);
  EXPECT_EQ(out.str(),
            "ttyS0 Serial Port\n"
            "ttyUSB0 FTDI FT232R USB UART             USB in use\n");
}

TEST(PortsCommandTest, SaysSoWhenThereAreNone) {
  ScriptedPortSource source;
  std::ostringstream out;
  RunPorts(Options{}, source, out);
  EXPECT_EQ(out.str(), "No Comm Ports Found\n");
  Options all;
  all.all = true;
  source.opens["ttyS1"] = 1;
  out.str("");
  RunPorts(all, source, out);
  EXPECT_EQ(out.str(), "ttyS1 Comm Port (UKN)                    USB\n");
}

}  // namespace
}  // namespace vorobsl::cli
