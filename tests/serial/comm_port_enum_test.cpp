/*
 * Tests CommPortEnum, which fills a caller's array of CommPortEntry from a port source's list, and
 * CommPortDisplayName, which looks up one port's display name in that list. A ScriptedPortSource
 * supplies the ports the system lists, the result of opening each, and a failure code for the
 * listing itself. The tests check which ports are kept and in what order, their names, display
 * names and flags, the capacity limit, forced probing, and argument and listing errors.
 */
#include "serial/comm_port_enum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/result_codes.h"
#include "serial/voro_serial.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_port_source.h"

namespace vorobsl {
namespace {

using testing::LogCapture;
using testing::ScriptedPortSource;

// Collects the names of the first count entries so a whole list compares in one expectation.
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
  // ttyACM0 has no open result and the second ttyUSB0 repeats a name, so neither becomes an entry:
  // five listed, three kept.
  source.opens = {{"ttyS0", 1}, {"ttyUSB0", kPortInUse}, {"ttyUSB1", kPortNoPermission}};
  CommPortEntry list[8];
  int count = 8;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), 3);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1"}));
  // The display name is the port name, a space and the description; with an empty description it
  // is the name alone, as for ttyUSB1.
  EXPECT_STREQ(list[0].displayName, "ttyS0 Serial Port");
  EXPECT_EQ(list[0].isUsb, 0);
  EXPECT_EQ(list[0].inUse, 0);
  EXPECT_STREQ(list[1].displayName, "ttyUSB0 FTDI FT232R USB UART");
  EXPECT_EQ(list[1].isUsb, 1);
  EXPECT_EQ(list[1].inUse, 1);
  // Without permission the port is shown, not in use: opening it then says how to get access.
  EXPECT_STREQ(list[2].displayName, "ttyUSB1");
  EXPECT_EQ(list[2].inUse, 0);
  // The entry after the last one filled has an empty name.
  EXPECT_EQ(list[3].name[0], '\0');
}

TEST(CommPortEnumTest, CapacityKeepsTheFirstPortsAndNamesStayInTheirFields) {
  ScriptedPortSource source;
  // A name as long as kPortNameLimit is left out, so the eight kept are the first eight of the ten
  // USB ports.
  source.listed.push_back({std::string(kPortNameLimit, 'n'), "Too Long To Open", false});
  source.opens[std::string(kPortNameLimit, 'n')] = 1;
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
  // ttyUSB0, a space and 60 x's would make 68 characters; the display name is cut to 40.
  EXPECT_EQ(std::string(list[0].displayName).size(), 40u);
}

// Naming the port an update was given opens no port: not the user's other
// instruments' lines, and not this one, whose opening is the update's own.
TEST(CommPortEnumTest, OnePortsDisplayNameComesFromTheListAlone) {
  ScriptedPortSource source;
  source.listed = {{"ttyUSB0", "FTDI FT232R USB UART", true},
                   {"ttyUSB1", "", true},
                   {"ttyUSB2", std::string(60, 'x'), true}};
  // The lookup gives the same text as the enumeration, including the 40-character cut; a name
  // missing from the list, such as the network address, comes back unchanged, as does every name
  // once the listing fails.
  EXPECT_EQ(CommPortDisplayName("ttyUSB0", source), "ttyUSB0 FTDI FT232R USB UART");
  EXPECT_EQ(CommPortDisplayName("ttyUSB1", source), "ttyUSB1");
  EXPECT_EQ(CommPortDisplayName("ttyUSB2", source).size(), 40u);
  EXPECT_EQ(CommPortDisplayName("rfc2217://bench:4001", source), "rfc2217://bench:4001");
  source.listResult = -5;
  EXPECT_EQ(CommPortDisplayName("ttyUSB0", source), "ttyUSB0");
}

TEST(CommPortEnumTest, ForcedProbingAddsPortsOnlyWhenItFindsMore) {
  ScriptedPortSource source;
  source.listed = {{"ttyS0", "Serial Port", false}};
  source.opens = {{"ttyS0", 1}, {"ttyS2", kPortInUse}};
  CommPortEntry list[8];
  int count = 8;
  // Probing finds ttyS2, which the list lacks: count grows to 2, but the return value stays the 1
  // port the system listed. The probed entry gets a generic description and is marked USB, and in
  // use from its kPortInUse open result.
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
  // With two ports already listed, probing adds none, even though ttyS0 and ttyS2 would open.
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, true, source), 2);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
}

TEST(CommPortEnumTest, ArgumentsAndSourceFailures) {
  ScriptedPortSource source;
  CommPortEntry list[2];
  list[0].name[0] = 'Z';
  int count = 0;
  // A capacity of 0 is refused before the list is touched, so the marker in the first entry stays.
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), kOutOfRange);
  EXPECT_EQ(list[0].name[0], 'Z');
  EXPECT_EQ(CommPortEnum(nullptr, nullptr, &count, false, source), kMissingArgument);
  EXPECT_EQ(CommPortEnum(nullptr, list, nullptr, false, source), kMissingArgument);

  LogCapture capture;
  EngineContext recordContext;
  VoroSerial record(capture.Log(), recordContext);
  source.listResult = -13;
  count = 2;
  // With a record to log through, a failed listing returns -1, empties the count and logs the
  // source's code in the message.
  EXPECT_EQ(CommPortEnum(&record, list, &count, false, source), -1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(capture.Has("", "CommPortEnum failed with MSWin error: \"13\""));
  // Without a record to log through, the caller gets the source's own code.
  count = 2;
  EXPECT_EQ(CommPortEnum(nullptr, list, &count, false, source), -13);
}

}  // namespace
}  // namespace vorobsl
