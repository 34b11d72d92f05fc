/*
 * Checks that a VoroBSLHost starts from the built-in firmware and reports a damaged copy through
 * constructorError instead of failing outright. It also checks that BSLDisconnect closes the
 * serial port only while the host is marked connected, and that destroying the host releases a
 * port still open.
 */
#include "bootloader/voro_bsl_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/builtin_firmware.h"
#include "host/result_codes.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "tests/support/fake_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::FakeLine;
using testing::LogCapture;
using testing::VirtualClock;

TEST(VoroBSLHostTest, StartsWithTheBuiltInImage) {
  LogCapture capture;
  EngineContext context;
  VoroBSLHost host(capture.Log(), context);
  EXPECT_EQ(host.constructorError, 0);
  EXPECT_STREQ(host.title, "Tz3k 2.04");
  EXPECT_EQ(host.modelIndex, kModelTz3k);
  EXPECT_EQ(host.version, 204);
  // This pins the built-in image's length, so any change to the shipped firmware text shows up
  // here first.
  ASSERT_EQ(host.imageLength, 20546u);
  EXPECT_EQ(std::string(host.image.get(), host.imageLength),
            std::string(kBuiltinFirmware.text, kBuiltinFirmware.textLength));
  EXPECT_EQ(std::memcmp(host.vectors, kBuiltinFirmware.vectors, sizeof host.vectors), 0);
  EXPECT_FALSE(host.imageFromFile);
  EXPECT_FALSE(host.connected);
  EXPECT_NE(host.commandBuffer, nullptr);
  EXPECT_NE(host.dataBuffer, nullptr);
  // The host and its port keep references to the caller's log and context, not copies. Both must
  // outlive the host.
  EXPECT_EQ(&host.log, &capture.Log());
  EXPECT_EQ(&host.port.log, &capture.Log());
  EXPECT_EQ(&host.port.context, &context);
}

TEST(VoroBSLHostTest, ADamagedBuiltInImageIsReported) {
  // Three kinds of damage: one character too short, a checksum off by one, and an edit that keeps
  // the length but changes the sum.
  BuiltinFirmware shortened = kBuiltinFirmware;
  shortened.textLength -= 1;
  BuiltinFirmware altered = kBuiltinFirmware;
  altered.checkSum += 1;
  // One character of the text changed: same length, another sum.
  std::string text(kBuiltinFirmware.text, kBuiltinFirmware.textLength);
  // A differing character is always chosen, so the text really changes whatever stood there.
  text[1000] = text[1000] == 'A' ? 'B' : 'A';
  BuiltinFirmware edited = kBuiltinFirmware;
  // edited.text points into the local string, which stays alive for every host built in the loop.
  edited.text = text.c_str();
  EngineContext context;
  for (const BuiltinFirmware* damaged : {&shortened, &altered, &edited}) {
    VoroBSLHost host(SilentLog(), context, *damaged);
    EXPECT_EQ(host.constructorError, kImageCorrupt);
  }
}

TEST(VoroBSLHostTest, DisconnectClosesOnlyAConnectedPort) {
  VirtualClock clock;
  FakeLine line(clock);
  EngineContext context(line.Seams());
  {
    VoroBSLHost host(SilentLog(), context);
    // While host.connected is false, disconnect returns 0 and leaves the port alone.
    EXPECT_EQ(BSLDisconnect(&host), 0);

    ASSERT_EQ(VSOpen(&host.port, "ttyUSB0", 9600), 1);
    // VSOpen opens the line but does not mark the host connected, so the test sets the flag
    // itself.
    host.connected = true;
    EXPECT_EQ(BSLDisconnect(&host), 1);
    EXPECT_FALSE(host.connected);
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(BSLDisconnect(&host), 0);

    ASSERT_EQ(VSOpen(&host.port, "ttyUSB0", 9600), 1);
    host.connected = true;
  }
  EXPECT_FALSE(line.IsOpen());  // the destructor let the port go
  // Two closes: one by BSLDisconnect and one by the destructor for the port reopened afterwards.
  EXPECT_EQ(line.Closes(), 2);
}

}  // namespace
}  // namespace vorobsl
