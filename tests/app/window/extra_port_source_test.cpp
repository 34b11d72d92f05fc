#include "app/window/extra_port_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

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

}  // namespace
}  // namespace vorobsl
