#include "app/window/extra_port_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/port_selector.h"
#include "serial/comm_port_enum.h"
#include "tests/support/scripted_port_source.h"

namespace vorobsl {
namespace {

TEST(ExtraPortSourceTest, NamedPortsComeFirstAndTheSystemsFollowUnchanged) {
  const auto makeSystem = [] {
    auto system = std::make_unique<testing::ScriptedPortSource>();
    system->Add("ttyUSB0", "FT232R USB UART", true);
    return system;
  };
  ExtraPortSource ports(makeSystem(), "/tmp/sim/port::/tmp/other");
  std::vector<PortCandidate> listed;
  EXPECT_EQ(ports.List(&listed), 3);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "/tmp/sim/port");
  EXPECT_EQ(listed[1].name, "/tmp/other");
  EXPECT_EQ(listed[2].name, "ttyUSB0");
  EXPECT_EQ(listed[2].friendlyName, "FT232R USB UART");

  // Without extras the system's list and its failures pass through.
  auto owned = makeSystem();
  testing::ScriptedPortSource& system = *owned;
  ExtraPortSource plain(std::move(owned), "");
  EXPECT_EQ(plain.List(&listed), 1);
  system.listResult = -13;
  EXPECT_EQ(plain.List(&listed), -13);
}

// Network ports keep the colons of their own names, and are listed without
// connecting to them (the list must not wait on a far host): the system's
// source, which would find no such port, is never asked.
TEST(ExtraPortSourceTest, NetworkPortsAreNamedWholeAndListedUnprobed) {
  auto owned = std::make_unique<testing::ScriptedPortSource>();
  owned->opens = {{"/tmp/sim/port", 1}};
  const std::string server = "rfc2217://device-server-03.lab.example:4001";
  ExtraPortSource ports(std::move(owned),
                        "socket://10.0.0.7:4001:/tmp/sim/port:rfc2217://[fe80::1]:2217:" + server);
  CommPortEntry list[kPortTableSize] = {};
  int count = kPortTableSize;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, ports), 4);
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(list[0].name, "socket://10.0.0.7:4001");
  EXPECT_STREQ(list[1].name, "/tmp/sim/port");
  EXPECT_STREQ(list[2].name, "rfc2217://[fe80::1]:2217");
  EXPECT_STREQ(list[3].name, server.c_str());
}

}  // namespace
}  // namespace vorobsl
