// The bootloader's own rules: frames and their checksum, the flash map with
// its protected areas, programming that needs erased flash, and the answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/bootloader.h"
#include "sim/bsl_frame.h"
#include "sim/flash_memory.h"
#include "tests/sim/sim_fixture.h"

namespace vorobsl::sim {
namespace {

using testing::Frame;

// The checksum covers the letter, the payload and the dot, and is written after the dot as four
// upper-case hexadecimal digits. For example, "g.0095" sums 'g' 103 and '.' 46 to 149, which is
// 0x0095.
TEST(BslFrameTest, ChecksumIsTheCharacterSumModulo65535) {
  struct Case {
    std::string line;
    FrameCheck check;
  };
  // "x1000.0147" differs from the good frame only in the letter's case, 'x' 120 against 'X' 88, so
  // its sum no longer matches. A non-hexadecimal checksum digit or a missing letter makes the line
  // no frame at all.
  const Case cases[] = {
      {"g.0095", FrameCheck::kGood},      // 103 + 46
      {"X1000.0147", FrameCheck::kGood},  // 88 + 193 + 46
      {"X1000.0148", FrameCheck::kBadChecksum},
      {"x1000.0147", FrameCheck::kBadChecksum},
      {"get -ver", FrameCheck::kNotAFrame},
      {"", FrameCheck::kNotAFrame},
      {"g.00G5", FrameCheck::kNotAFrame},
      {".0000", FrameCheck::kNotAFrame},
  };
  for (const Case& c : cases) {
    BslFrame frame;
    EXPECT_EQ(ParseBslFrame(c.line, &frame), c.check) << c.line;
  }
  // 700 * 'z' = 85400: modulo 65535 gives 19865, where modulo 65536 would give 19864.
  EXPECT_EQ(BslChecksum(std::string(700, 'z')), 19865);
  BslFrame frame;
  const std::string line = Frame('W', "0A1B0C0D");
  // Frame ends its line with a carriage return, which the parser must not see, so the last
  // character is cut off first.
  ASSERT_EQ(ParseBslFrame(std::string_view(line).substr(0, line.size() - 1), &frame),
            FrameCheck::kGood);
  EXPECT_EQ(frame.letter, 'W');
  EXPECT_EQ(frame.payload, "0A1B0C0D");
}

// Flash that holds zeros everywhere it can, to see what an erase clears.
FlashMemory ProgrammedFlash() {
  FlashMemory flash;
  // One buffer of kFlashSize zeros is long enough for either of the two loads below.
  const std::vector<uint8_t> zeros(kFlashSize, 0);
  // Zeros go below the bootloader and into the top segment, but not between kBootloaderStart and
  // kTopSegmentStart. The bootloader area therefore keeps a fresh FlashMemory's contents, and any
  // 0xFF seen afterwards was written by the erase.
  flash.Load(kInfoStart, zeros.data(), kBootloaderStart - kInfoStart);
  flash.Load(kTopSegmentStart, zeros.data(), kFlashSize - kTopSegmentStart);
  return flash;
}

TEST(FlashMemoryTest, EraseClearsTheSegmentHoldingTheAddressAndSparesTheBootloader) {
  struct Case {
    uint32_t address;
    int segments;
    uint32_t from, to;  // the segment erased besides the top one
  };
  // The return value counts erased segments: 1 for an information segment or the top segment, 2
  // for an application segment. An address inside the bootloader, below 0x1000 or at 0x10000
  // erases nothing and gives 0, with an empty from-to range. Segment sizes differ, so each case
  // spells out its bounds.
  const Case cases[] = {
      {0x1000, 1, 0x1000, 0x1080}, {0x10A0, 1, 0x1080, 0x1100}, {0x1100, 2, 0x1100, 0x1200},
      {0x1300, 2, 0x1200, 0x1400}, {0xF9FF, 2, 0xF800, 0xFA00}, {0xFE10, 1, 0xFE00, 0x10000},
      {0xFA00, 0, 0, 0},           {0xFDFF, 0, 0, 0},           {0x0FFF, 0, 0, 0},
      {0x10000, 0, 0, 0},
  };
  const FlashMemory fresh;
  for (const Case& c : cases) {
    FlashMemory flash = ProgrammedFlash();
    // Every byte outside the erased ranges must still equal this copy taken before the erase.
    const FlashMemory before = flash;
    EXPECT_EQ(flash.EraseSegmentAt(c.address), c.segments) << std::hex << c.address;
    // An application segment takes the top segment (vectors) with it.
    const bool topToo = c.segments == 2;
    for (uint32_t a = kInfoStart; a < kFlashSize; ++a) {
      // For 0x1300, bytes 0x1200 to 0x13FF and 0xFE00 to 0xFFFF must read 0xFF, while 0x1100 still
      // holds its zero.
      const bool erased = (a >= c.from && a < c.to) || (topToo && a >= kTopSegmentStart);
      ASSERT_EQ(flash.At(a), erased ? 0xFF : before.At(a)) << std::hex << c.address << " " << a;
    }
    // The bootloader area must also equal that of a default-constructed FlashMemory.
    for (uint32_t a = kBootloaderStart; a < kTopSegmentStart; ++a) {
      ASSERT_EQ(flash.At(a), fresh.At(a));
    }
  }
}

TEST(FlashMemoryTest, ProgrammingNeedsErasedFlash) {
  FlashMemory flash;
  const uint8_t code[] = {0x31, 0x40, 0x00, 0x0A};
  EXPECT_TRUE(flash.Program(0x4000, code, 4));
  EXPECT_TRUE(flash.Program(0x4000, code, 4)) << "writing the same bytes again changes no bit";
  // The refusal flag stays down after writes that only clear bits.
  EXPECT_FALSE(flash.WriteRefusedSinceErase());

  const uint8_t other[] = {0x32, 0x40};  // bit 1 of 0x31 would have to rise
  EXPECT_FALSE(flash.Program(0x4000, other, 2));
  // A refused write leaves the old byte in place, and the refusal is remembered until the next
  // erase.
  EXPECT_EQ(flash.At(0x4000), 0x31);
  EXPECT_TRUE(flash.WriteRefusedSinceErase());

  EXPECT_FALSE(flash.Program(kBootloaderStart - 2, code, 4)) << "into the bootloader";
  EXPECT_FALSE(flash.Program(kFlashSize - 2, code, 4)) << "past the end";
  EXPECT_FALSE(flash.Program(0x0FFE, code, 4)) << "below flash";
  // The write that crosses into the bootloader wrote nothing, not even the two bytes that lie
  // below it.
  EXPECT_EQ(flash.At(kBootloaderStart - 2), 0xFF);

  ASSERT_EQ(flash.EraseSegmentAt(0x4000), 1);
  // Erasing the segment clears the remembered refusal and sets 0x4000 back to 0xFF, so 0x32 can
  // now go in.
  EXPECT_FALSE(flash.WriteRefusedSinceErase());
  EXPECT_TRUE(flash.Program(0x4000, other, 2));
}

class BootloaderTest : public ::testing::Test {
 protected:
  FlashMemory flash_;
  SimTiming timing_ = WireTiming();
  // bootloader_ holds pointers to flash_ and timing_, which are declared above it so that they are
  // built first.
  Bootloader bootloader_{&flash_, &timing_};

  // One line as it arrives, carriage return included.
  BootReply Reply(const std::string& line) {
    // HandleLine takes the line without its carriage return, so the last character is cut off.
    return bootloader_.HandleLine(std::string_view(line).substr(0, line.size() - 1));
  }
  std::string Line(const std::string& line) { return Reply(line).text; }
};

TEST_F(BootloaderTest, AnswersEveryKindOfLine) {
  struct Case {
    std::string line;
    std::string answer;
  };
  // A frame whose checksum fails is answered "-". A whole frame the bootloader cannot carry out,
  // and any line that is no frame, are answered "?".
  const Case cases[] = {
      {"g.0095\r", "+3+\r"},
      {"get -ver\r", "+3+\r"},  // the firmware's identification reaching the bootloader
      {"\r", "?\r"},            // the probe: a connection is active
      {"boot ZUPH\r", "?\r"},
      {"X1000.0148\r", "-\r"},  // damaged
      {Frame('Z', ""), "?\r"},
      {Frame('W', "4031"), "?\r"},  // no address yet
      {Frame('@', "12"), "?\r"},
      {Frame('X', "FA00"), "?\r"},  // the bootloader area
  };
  for (const Case& c : cases)
    EXPECT_EQ(Line(c.line), c.answer) << c.line;
}

TEST_F(BootloaderTest, WritesWordsHighByteFirstAndMovesTheAddressOn) {
  EXPECT_EQ(Line(Frame('@', "1100")), "+\r");
  // "40310A00" holds the words 0x4031 and 0x0A00, each stored low byte first: 0x31 0x40 0x00 0x0A
  // at 0x1100. The address then moves on by 4, so "1234" lands at 0x1104 as 0x34 0x12.
  EXPECT_EQ(Line(Frame('W', "40310A00")), "+\r");
  EXPECT_EQ(Line(Frame('W', "1234")), "+\r");
  const std::vector<uint8_t> expected = {0x31, 0x40, 0x00, 0x0A, 0x34, 0x12};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(flash_.At(0x1100 + i), expected[i]);
  EXPECT_EQ(Line(Frame('@', "1100")), "+\r");
  // Back at 0x1100, the word 0xFFFF would have to raise bits of 0x31 and 0x40.
  EXPECT_EQ(Line(Frame('W', "FFFF")), "?\r") << "programmed flash cannot be written over";
  EXPECT_EQ(Line(Frame('W', "123")), "?\r") << "a word is four digits";
  // 516 digits are 129 words, past the 512-digit limit.
  EXPECT_EQ(Line(Frame('W', std::string(516, '0'))), "?\r") << "512 digits at most";
}

TEST_F(BootloaderTest, VectorWriteAsksForARestart) {
  std::string vectors;
  for (int i = 0; i < 15; ++i)
    vectors += "FFFF";
  // A V frame needs sixteen words; with fifteen, no restart is asked for.
  EXPECT_FALSE(Reply(Frame('V', vectors)).restart) << "fifteen vectors";
  vectors += "CC00";
  const BootReply reply = Reply(Frame('V', vectors));
  EXPECT_EQ(reply.text, "+\r");
  EXPECT_TRUE(reply.restart);
  // The sixteenth word, 0xCC00, ends up as the reset vector.
  EXPECT_EQ(flash_.Word(kResetVector), 0xCC00);
}

// The second argument tells WaitingByte whether the byte starts a line. A carriage return there
// gets the '$' prompt, and only a 'P' there connects and is answered '#'; a 'P' within a line gets
// nothing.
TEST_F(BootloaderTest, WaitingForAConnection) {
  bool connect = false;
  EXPECT_EQ(bootloader_.WaitingByte('\r', true, &connect), "$");
  EXPECT_FALSE(connect);
  EXPECT_EQ(bootloader_.WaitingByte('P', false, &connect), "") << "a P inside a line (boot ZUPH)";
  EXPECT_FALSE(connect);
  EXPECT_EQ(bootloader_.WaitingByte('P', true, &connect), "#");
  EXPECT_TRUE(connect);
}

}  // namespace
}  // namespace vorobsl::sim
