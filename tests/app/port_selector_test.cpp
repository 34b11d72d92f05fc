#include "app/port_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::ScriptedPortSource;

class PortSelectorTest : public ::testing::Test {
 protected:
  ScriptedPortSource source_;
  PortSelector selector_;
};

TEST_F(PortSelectorTest, StoredPortIsPreselectedByExactName) {
  source_.Add("ttyS0");
  source_.Add("ttyS2");
  source_.Add("ttyUSB0", "FTDI FT232R USB UART", true);
  const std::string stored = "ttyUSB0";
  PortSelectorInitialFill(&selector_, nullptr, &stored, source_);
  EXPECT_EQ(selector_.items,
            (std::vector<std::string>{"ttyS0", "ttyS2", "ttyUSB0 FTDI FT232R USB UART"}));
  EXPECT_EQ(selector_.selectedPort, 2);
  EXPECT_EQ(selector_.selectedItem, 2);
  EXPECT_EQ(selector_.commPortName, "ttyUSB0");
  EXPECT_TRUE(selector_.startEnabled);
  EXPECT_EQ(PortSelectorDisplayName(selector_), "ttyUSB0 FTDI FT232R USB UART");

  const std::string otherCase = "TTYUSB0";
  PortSelectorInitialFill(&selector_, nullptr, &otherCase, source_);
  EXPECT_EQ(selector_.selectedPort, 0);
  EXPECT_EQ(selector_.commPortName, "ttyS0");
}

TEST_F(PortSelectorTest, NoPortsDisablesStartAndPickingTheNoticeChangesNothing) {
  const std::string stored = "ttyUSB0";
  PortSelectorInitialFill(&selector_, nullptr, &stored, source_);
  EXPECT_EQ(selector_.items, std::vector<std::string>{"No Comm Ports Found"});
  EXPECT_EQ(selector_.commPortName, "");
  EXPECT_FALSE(selector_.startEnabled);

  PortSelectorDropDown(&selector_, nullptr, source_);
  PortSelectorPick(&selector_, 0);
  EXPECT_EQ(selector_.commPortName, "");
  EXPECT_FALSE(selector_.startEnabled);
}

// A name typed at the last run is the port again at the next start while it
// is still there: a device path that exists, or a device server's name.
TEST_F(PortSelectorTest, ATypedNameStillThereIsThePortAtTheNextStart) {
  const testing::TempDir dir;
  const std::string link = dir.File("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  testing::WriteFileBytes(link, "");
  source_.Add("ttyS0");
  const struct {
    std::string stored;
    bool typed;
    std::string port;
  } cases[] = {
      {link, true, link},
      {"rfc2217://lab-server:2000", true, "rfc2217://lab-server:2000"},
      {dir.File("gone"), false, "ttyS0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    selector_ = PortSelector{};
    PortSelectorInitialFill(&selector_, nullptr, &c.stored, source_);
    EXPECT_EQ(selector_.typed, c.typed);
    EXPECT_EQ(selector_.commPortName, c.port);
    EXPECT_EQ(selector_.selectedItem, c.typed ? -1 : 0);
    EXPECT_TRUE(selector_.startEnabled);
  }
  // With no port listed at all, a device server's name is still the port.
  ScriptedPortSource none;
  selector_ = PortSelector{};
  const std::string server = "socket://lab-server:2001";
  PortSelectorInitialFill(&selector_, nullptr, &server, none);
  EXPECT_EQ(selector_.commPortName, server);
  EXPECT_TRUE(selector_.startEnabled);
}

// A name typed into the box is the port, until a pick or the text of a listed
// entry chooses from the list; opening the list keeps what was typed.
TEST_F(PortSelectorTest, ATypedNameIsThePortTheListCannotOffer) {
  source_.Add("ttyS0");
  source_.Add("ttyUSB0", "FTDI FT232R USB UART", true);
  PortSelectorInitialFill(&selector_, nullptr, nullptr, source_);
  struct Step {
    const char* typed;
    const char* port;
    int selectedItem;
    bool start;
  };
  const Step steps[] = {
      {"rfc2217://bench-7:4001", "rfc2217://bench-7:4001", -1, true},
      {"ttyUSB0 FTDI FT232R USB UART", "ttyUSB0", 1, true},  // an entry's own text
      {"ttyUSB", "ttyUSB", -1, true},
      {"", "", -1, false},
  };
  for (const Step& step : steps) {
    PortSelectorType(&selector_, step.typed);
    EXPECT_EQ(selector_.commPortName, step.port) << step.typed;
    EXPECT_EQ(selector_.selectedItem, step.selectedItem) << step.typed;
    EXPECT_EQ(selector_.startEnabled, step.start) << step.typed;
  }
  PortSelectorType(&selector_, "socket://10.0.0.9:7000");
  EXPECT_EQ(PortSelectorDisplayName(selector_), "socket://10.0.0.9:7000");
  PortSelectorDropDown(&selector_, nullptr, source_);
  EXPECT_EQ(selector_.selectedItem, -1);
  EXPECT_EQ(selector_.commPortName, "socket://10.0.0.9:7000");
  PortSelectorPick(&selector_, 0);
  EXPECT_EQ(selector_.commPortName, "ttyS0");
  EXPECT_EQ(PortSelectorDisplayName(selector_), "ttyS0");
}

TEST_F(PortSelectorTest, DropDownRebuildsTheListAndKeepsTheIndex) {
  source_.Add("ttyS0");
  source_.Add("ttyUSB0");
  PortSelectorInitialFill(&selector_, nullptr, nullptr, source_);
  PortSelectorPick(&selector_, 1);
  EXPECT_EQ(selector_.commPortName, "ttyUSB0");

  // An adapter plugged in meanwhile sorts before the chosen one: the index stays,
  // the chosen name only changes with a pick.
  source_.listed.insert(source_.listed.begin() + 1, {"ttyACM0", "", true});
  source_.opens["ttyACM0"] = 1;
  PortSelectorDropDown(&selector_, nullptr, source_);
  EXPECT_EQ(selector_.items.size(), 3u);
  EXPECT_EQ(selector_.selectedItem, 1);
  EXPECT_EQ(selector_.commPortName, "ttyUSB0");
  PortSelectorPick(&selector_, 1);
  EXPECT_EQ(selector_.commPortName, "ttyACM0");

  // Fewer ports than the index: the first item is shown selected.
  source_.listed.resize(1);
  PortSelectorPick(&selector_, 2);
  PortSelectorDropDown(&selector_, nullptr, source_);
  EXPECT_EQ(selector_.selectedItem, 0);
}

TEST_F(PortSelectorTest, PortsFoundOnlyByProbingAreListed) {
  source_.opens["ttyS3"] = 1;
  selector_.findAllComms = true;
  PortSelectorInitialFill(&selector_, nullptr, nullptr, source_);
  EXPECT_EQ(selector_.items, std::vector<std::string>{"ttyS3 Comm Port (UKN)"});
  PortSelectorDropDown(&selector_, nullptr, source_);
  EXPECT_EQ(selector_.items, std::vector<std::string>{"ttyS3 Comm Port (UKN)"});
}

}  // namespace
}  // namespace vorobsl
