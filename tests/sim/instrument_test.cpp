// The simulated instruments at the serial level, through the in-process line:
// what each kind answers, the bootloader's states across port opens,
// programming and the restart into the new firmware, timing and faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/instrument.h"
#include "sim/sim_port.h"
#include "tests/sim/sim_fixture.h"

namespace vorobsl::sim {
namespace {

using testing::Faults;
using testing::Frame;
using testing::MakeInstrument;
using testing::MakeTestImage;
using testing::SimTest;
using testing::TestImage;
using testing::WordsOf;

class InstrumentTest : public SimTest {
 protected:
  // Sends the frames that erase what the image needs, program it and write its vectors.
  void Program(const TestImage& image) {
    // Erasing takes one X frame per 0x200 bytes from each section's start. A section at 0xCC00 of
    // 0x2806 bytes gets frames for 0xCC00 up to 0xF400, 21 in all.
    for (const TestImage::Section& section : image.sections) {
      for (uint32_t a = section.start; a < section.start + section.length; a += 0x200u) {
        char address[12];
        std::snprintf(address, sizeof address, "%04X", a);
        ASSERT_EQ(Ask(Frame('X', address), '\r'), "+\r");
      }
    }
    // Each section gets its start address once; the W frames that follow rely on the bootloader
    // moving the address on after each write.
    for (const TestImage::Section& section : image.sections) {
      char address[8];
      std::snprintf(address, sizeof address, "%04X", section.start);
      ASSERT_EQ(Ask(Frame('@', address), '\r'), "+\r");
      // 256 bytes, 512 hexadecimal digits, a frame.
      for (uint32_t done = 0; done < section.length; done += 256) {
        // A section of 0x2806 bytes takes 40 full frames of 256 bytes and a last one of 6.
        const uint32_t count = std::min<uint32_t>(256, section.length - done);
        ASSERT_EQ(Ask(Frame('W', WordsOf(image.flash.data() + section.start + done, count)), '\r'),
                  "+\r");
      }
    }
    // The 32 bytes from 0xFFE0 are the sixteen vectors. This frame comes last because its answer
    // asks the instrument to restart.
    ASSERT_EQ(Ask(Frame('V', WordsOf(image.flash.data() + 0xFFE0, 32)), '+'), "+\r");
  }
  // Waits out the restart of the given model.
  void WaitForRestart(const char* model) { clock_.Advance(FindSimModel(model)->restartMs + 1); }
};

TEST_F(InstrumentTest, EveryModelIdentifiesItself) {
  struct Case {
    const char* model;  // letter case as a user might type it
    const char* answer;
  };
  const Case cases[] = {
      {"Tz3k", "\rTZ3K 2.03\r>"},
      {"TZ30", "\rTZ30 1.13\r>"},
      {"relaymaster", "\rVS 1.10\r>"},
      {"Tz3", "\rERROR\r>"},
      {"hygrometer l", "\rHYGRL 1.20\r>"},
      {"TC3 Max", "\rTC 2.10\r>"},
      {"Stoma Gauge 40", "\rST 1.40\r>"},
      {"Isotherm VX", "\rISVX 1.07\r>"},
      {"Hygrometer Mk 3B", "\rHM3 3.52\r>"},
      {"solum-te", "\rSolum-TE 1.21\r>"},
      {"Solum Comm Dev", "\rSCD 1.05\r>"},
  };
  for (const Case& c : cases) {
    // Each case starts a fresh instrument of its model.
    TearDown();
    Start(MakeInstrument(c.model));
    EXPECT_EQ(Ask("get -ver\r"), c.answer) << c.model;
  }
  // An unknown model name finds nothing.
  EXPECT_EQ(FindSimModel("Webmarshal"), nullptr);
}

TEST_F(InstrumentTest, LoggerSettingsAreReadWrittenAndChecked) {
  Start(MakeInstrument("Tz30"));
  EXPECT_EQ(Ask("get -i\r"), "\rTZ30LAB\r>");
  EXPECT_EQ(Ask("get -ports\r"), "\r2 2 4 4 6\r>");
  EXPECT_EQ(Ask("set -ports 1 2 3 4 5\r"), "\rOK\r>");
  EXPECT_EQ(Ask("get -ports\r"), "\r1 2 3 4 5\r>");
  EXPECT_EQ(Ask("get -rver\r"), "\rOK\r1A2B\r>") << "the radio module answers through the logger";
  EXPECT_EQ(Ask("set -rch 5\r"), "\rOK\r>");
  EXPECT_EQ(Ask("get -rch\r"), "\rOK\r5\r>");
  // The last number, 165, is the sum of the ten before it; the same line ending in 166 is refused
  // below.
  EXPECT_EQ(Ask("set -adc30 10 1 20 2 30 3 40 4 50 5 165\r"), "\rOK\r>");
  // A name in another 8-bit encoding is kept as given.
  EXPECT_EQ(Ask("set -i caf\xe9\r"), "\rOK\r>");
  EXPECT_EQ(Ask("get -i\r"), "\rcaf\xe9\r>");

  struct Refusal {
    const char* command;
    const char* answer;
  };
  const Refusal refusals[] = {
      {"set -w soon\r", "\rERROR\r>"},
      {"set -ports 1 2 3\r", "\rERROR\r>"},
      {"set -adc30 10 1 20 2 30 3 40 4 50 5 166\r", "\rERROR\r>"},  // wrong check value
      {"set -i NINECHARS\r", "\rERROR\r>"},
      {"set -i A\x01"
       "B\r",
       "\rERROR\r>"},  // a control character
      {"set -rch 12345\r", "\rERROR\r>"},
      {"set -rver 1A2C\r", "\rUnsupported\r>"},
      {"get -lang\r", "\rUnsupported\r>"},
      {"dance\r", "\rERROR\r>"},
  };
  for (const Refusal& r : refusals)
    EXPECT_EQ(Ask(r.command), r.answer) << r.command;
  // A 300-character name overruns the input buffer, and the instrument then gives no answer at all
  // rather than ERROR.
  EXPECT_EQ(Ask("set -i " + std::string(300, 'A') + "\r"), "") << "more than its input buffer";
  EXPECT_EQ(Ask("get -w\r"), "\r600\r>");
  EXPECT_EQ(Ask("get -batt\r"), "\r85\r>");
  EXPECT_EQ(Ask("post -init\r"), "\rCode Good!\r>");
  // yes, given up to 6000 ms, erases the logged data and leaves no records.
  EXPECT_EQ(Ask("yes\r", '>', 6000), "\rOK\r>");
  EXPECT_EQ(instrument_->State().records, 0u);
}

TEST_F(InstrumentTest, BenchInstrumentsEndValuesInCrLfAndWantTheServiceLogin) {
  Start(MakeInstrument("Hygrometer L"));
  // Bench instruments put a carriage return and line feed before and after each value and each
  // ERROR, with the prompt following bare.
  EXPECT_EQ(Ask("get -lang\r"), "\r\n1\r\n>");
  EXPECT_EQ(Ask("set -lang 3\r"), "\r\nERROR\r\n>") << "no login yet";
  EXPECT_EQ(Ask("login *1234\r"), "\r\nERROR\r\n>");
  // Only the right code opens the service login, after which the setting goes through.
  EXPECT_EQ(Ask("login *4827\r"), "\r\nOK\r\n>");
  EXPECT_EQ(Ask("set -lang 3\r"), "\r\nOK\r\n>");
  EXPECT_EQ(Ask("get -lang\r"), "\r\n3\r\n>");
  // Opening the port again ends the login.
  Reopen();
  EXPECT_EQ(Ask("set -lang 4\r"), "\r\nERROR\r\n>") << "the login ends with the connection";
}

TEST_F(InstrumentTest, OlderTz3ListsItsIdentityWithShow) {
  Start(MakeInstrument("Tz3"));
  // This model's version appears only inside the show listing; get -ver answers it with ERROR.
  EXPECT_EQ(Ask("show\r"), "\rID: OLDTZ3\rVersion: 1.52\rRadio: 0\rWake: 600\rResets: 3\r>");
  EXPECT_EQ(Ask("set -w 60\r"), "\r>") << "older firmware confirms with the bare prompt";
  // Its data-erase confirmation ends in '!' instead of a plain OK.
  EXPECT_EQ(Ask("yes\r", '!', 6000), "\rOK!\r>");
}

TEST_F(InstrumentTest, CommDeviceRelaysSdi12ToTheSensor) {
  Start(MakeInstrument("Solum-TE"));
  // The lead-in, then the command.
  EXPECT_EQ(Ask("|"), "");
  EXPECT_EQ(Ask("?I!", '\r', 1200), "013HALVERN SOLUTE121TE4117\r\n");
  Ask("|");
  // ?A1! changes the sensor's address from 0 to 1, so 0I! goes unanswered and 1! gets the
  // acknowledgement.
  EXPECT_EQ(Ask("?A1!", '\r', 1200), "1\r\n");
  Ask("|");
  EXPECT_EQ(Ask("0I!", '\r', 1200), "") << "no longer its address";
  Ask("|");
  // X4 reads the calibration and X5 writes it. The written value is kept in the instrument's
  // settings under kSensorCalibrationKey.
  EXPECT_EQ(Ask("?X4!", '\r', 1200), "1 CAL 0.981 0.012 23.5\r\n");
  Ask("|");
  EXPECT_EQ(Ask("?X5CAL 1 2 3!", '\r', 1200), "1OK\r\n");
  Ask("|");
  EXPECT_EQ(Ask("1!", '\r', 1200), "1\r\n");
  EXPECT_EQ(instrument_->State().settings.at(kSensorCalibrationKey), "CAL 1 2 3");
  EXPECT_EQ(Ask("get -ver\r"), "\rSolum-TE 1.21\r>") << "text commands still work";
  Ask("|");
  EXPECT_EQ(Ask("get -batt\r"), "\r85\r>") << "a lead-in without an SDI-12 command";
}

TEST_F(InstrumentTest, BootloaderStateSurvivesClosingThePort) {
  Start(MakeInstrument("Tz3k"));
  // boot ZUPH starts the bootloader, which waits for a connection once the port is opened again.
  EXPECT_EQ(Ask("boot ZUPH\r", '\r'), "\rStarting VoroBSL\r");
  Reopen();
  EXPECT_EQ(Ask("get -ver\r"), "$") << "a waiting bootloader prompts with '$'";
  EXPECT_EQ(Ask("\r", '$'), "$");
  EXPECT_EQ(Ask(std::string(600, 'x') + "\r", '$'), "$") << "a long line is no trouble";
  // A 'P' at the start of a line connects the bootloader, which becomes active and then answers
  // frames.
  EXPECT_EQ(Ask("P", '#'), "#");
  EXPECT_EQ(instrument_->State().mode, SimMode::kActiveBootloader);
  EXPECT_EQ(Ask(Frame('g', ""), '\r'), "+3+\r");
  Reopen();
  // An active bootloader stays so across closing the port. The probe, boot ZUPH and get -ver are
  // now read as bootloader lines.
  EXPECT_EQ(Ask("\r", '\r'), "?\r") << "the connection is still open";
  EXPECT_EQ(Ask("boot ZUPH\r", '\r'), "?\r");
  EXPECT_EQ(Ask("get -ver\r", '\r'), "+3+\r");
}

TEST_F(InstrumentTest, ProgrammingRestartsIntoTheNewFirmwareWithDefaultSettings) {
  Start(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
  const TestImage image = MakeTestImage("TZ3K 2.04", 0xCC00, 0x2806);
  Program(image);
  // While restarting, the instrument answers nothing.
  EXPECT_EQ(Ask("get -ver\r"), "") << "restarting";
  WaitForRestart("Tz3k");
  EXPECT_EQ(Ask("get -ver\r"), "\rTZ3K 2.04\r>");
  EXPECT_EQ(Ask("post -init\r"), "\rCode Good!\r>");
  // Both values are the defaults that new firmware starts from.
  EXPECT_EQ(Ask("get -i\r"), "\r\r>") << "new firmware starts from the defaults";
  EXPECT_EQ(Ask("get -w\r"), "\r60\r>");
  const FlashMemory& flash = instrument_->State().flash;
  // The code range, and the top segment from 0xFE00 with the vectors, must match the image byte
  // for byte.
  for (uint32_t a = 0xCC00; a < 0xCC00 + 0x2806; ++a)
    ASSERT_EQ(flash.At(a), image.flash[a]);
  for (uint32_t a = 0xFE00; a < 0x10000; ++a)
    ASSERT_EQ(flash.At(a), image.flash[a]);
}

TEST_F(InstrumentTest, SelfCheckFollowsWhatWasProgrammed) {
  struct Case {
    const char* what;
    bool block;      // the image carries an identity block
    bool damage;     // one code byte differs from what the block covers
    uint16_t reset;  // the reset vector
    const char* version;
    const char* post;  // empty: the instrument stays in its bootloader
  };
  // A new identification shows only when the identity block is present and matches the code;
  // otherwise the old one stays. With damaged code the self-check answers Code Corrupt. A reset
  // vector into erased flash leaves the instrument in its bootloader, prompting '$'.
  const Case cases[] = {
      {"intact", true, false, 0x4000, "\rTZ3K 2.04\r>", "\rCode Good!\r>"},
      {"damaged", true, true, 0x4000, "\rTZ3K 2.03\r>", "\rCode Corrupt!\r>"},
      {"without block", false, false, 0x4000, "\rTZ3K 2.03\r>", "\rCode Good!\r>"},
      {"reset into erased flash", false, false, 0x6000, "$", ""},
  };
  for (const Case& c : cases) {
    TearDown();
    Start(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
    TestImage image = MakeTestImage("TZ3K 2.04", 0x4000, 0x400);
    // Flipping the top bit of the code byte at 0x4010 makes the code differ from what the block
    // covers.
    if (c.damage) image.flash[0x4010] ^= 0x80;
    // The last section is the identity block, so dropping it programs the code alone.
    if (!c.block) image.sections.pop_back();
    // The reset vector sits at 0xFFFE, low byte first.
    image.flash[0xFFFE] = static_cast<uint8_t>(c.reset & 0xFF);
    image.flash[0xFFFF] = static_cast<uint8_t>(c.reset >> 8);
    Program(image);
    WaitForRestart("Tz3k");
    EXPECT_EQ(Ask("get -ver\r"), c.version) << c.what;
    // The self-check is asked only where an answer is expected.
    if (c.post[0] != '\0') {
      EXPECT_EQ(Ask("post\r"), c.post) << c.what;
    }
  }
}

TEST_F(InstrumentTest, WireTimingPacesEveryAnswer) {
  Start(MakeInstrument("Tz3k"));
  const SimTiming timing = WireTiming();
  uint32_t start = clock_.Milliseconds();
  // get -ver\r is 9 bytes on the line, and the answer \rTZ3K 2.03\r> is 12.
  ASSERT_EQ(Ask("get -ver\r"), "\rTZ3K 2.03\r>");
  // The command on the line, the firmware's answer delay, the answer on the line.
  EXPECT_EQ(clock_.Milliseconds() - start,
            LineMs(timing, 9) + timing.answerMs + LineMs(timing, 12));

  // Handed over in pieces at once (as a device server passes data on), the
  // command still crosses the line one byte after another; each piece's time
  // is rounded up to the millisecond.
  start = clock_.Milliseconds();
  VSPurge(&port_, 1);
  ASSERT_EQ(VSWrite(&port_, "get -", 5, nullptr), 5);
  ASSERT_EQ(VSWrite(&port_, "ver\r", 4, nullptr), 4);
  ASSERT_EQ(VSWait(&port_, 1000, '>'), '>');
  // The two pieces of 5 and 4 bytes are timed and rounded separately.
  EXPECT_EQ(clock_.Milliseconds() - start,
            LineMs(timing, 5) + LineMs(timing, 4) + timing.answerMs + LineMs(timing, 12));

  TearDown();
  Start(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
  start = clock_.Milliseconds();
  // The letter, four address digits, dot, four checksum digits and carriage return make 11 bytes,
  // and the answer +\r makes 2. Erasing 0x1100 also erases the top segment, so two segment erase
  // times are counted.
  ASSERT_EQ(Ask(Frame('X', "1100"), '\r'), "+\r");
  // An application segment, and the top segment with it.
  EXPECT_EQ(clock_.Milliseconds() - start,
            LineMs(timing, 11) + timing.frameMs + 2 * timing.eraseSegmentMs + LineMs(timing, 2));
}

TEST_F(InstrumentTest, TextCommandFaults) {
  struct Case {
    const char* fault;
    const char* command;
    const char* answer;
  };
  // A fault that names a command strikes only that command: error=post and mute=batt leave get
  // -ver answered normally, and settings-fail silences get -i but not get -batt.
  const Case cases[] = {
      {"silence", "get -ver\r", ""},
      {"echo", "get -ver\r", "get -ver\r\rTZ3K 2.03\r>"},
      {"error", "get -ver\r", "\rERROR\r>"},
      {"error=post", "post\r", "\rERROR\r>"},
      {"error=post", "get -ver\r", "\rTZ3K 2.03\r>"},
      {"mute=batt", "get -batt\r", ""},
      {"mute=batt", "get -ver\r", "\rTZ3K 2.03\r>"},
      {"garble=batt", "get -batt\r", "\r#~\x7F%&\r>"},
      {"no-bootloader", "boot ZUPH\r", "\rVoroBSL MISSING\r>"},
      {"dataflash", "yes\r", "\rDataFlash FAIL\r>"},
      {"settings-fail", "get -i\r", ""},
      {"settings-fail", "get -batt\r", "\r85\r>"},
      {"uninitialized", "get -i\r", "\r\r>"},
      {"uninitialized", "get -sn\r", "\r\r>"},
      {"drop=boot", "boot ZUPH\r", ""},
  };
  for (const Case& c : cases) {
    TearDown();
    Start(MakeInstrument("Tz3k", Faults({c.fault})));
    // The 6000 ms wait covers slow commands such as yes.
    EXPECT_EQ(Ask(c.command, '>', 6000), c.answer) << c.fault << " " << c.command;
  }
}

// A setting that does not take: acknowledged as written, the old value kept.
TEST_F(InstrumentTest, AForgottenSettingIsAcknowledgedButNotKept) {
  Start(MakeInstrument("Tz3k", Faults({"forget=set -w"})));
  EXPECT_EQ(Ask("set -w 120\r", '>'), "\rOK\r>");
  // The ignored set -w was still answered OK, and get -w returns the earlier 900. set -padc, which
  // the fault does not name, takes effect.
  EXPECT_EQ(Ask("get -w\r", '>'), "\r900\r>");
  EXPECT_EQ(Ask("set -padc 60\r", '>'), "\rOK\r>");
  EXPECT_EQ(Ask("get -padc\r", '>'), "\r60\r>");
}

TEST_F(InstrumentTest, DroppedConnectionIsDeafUntilThePortIsOpenedAgain) {
  Start(MakeInstrument("Tz3k", Faults({"drop=2"}), SimMode::kActiveBootloader));
  // With drop=2, the g and the first erase are answered; from the next frame on, the instrument
  // hears nothing, not even g.
  EXPECT_EQ(Ask(Frame('g', ""), '\r'), "+3+\r");
  EXPECT_EQ(Ask(Frame('X', "1100"), '\r'), "+\r");
  EXPECT_EQ(Ask(Frame('X', "1300"), '\r'), "");
  EXPECT_EQ(Ask(Frame('g', ""), '\r'), "");
  const FlashMemory& flash = instrument_->State().flash;
  bool erased = true;
  // The range 0x1200 to 0x13FF is checked for anything other than 0xFF.
  for (uint32_t a = 0x1200; a < 0x1400; ++a)
    erased = erased && flash.At(a) == 0xFF;
  EXPECT_FALSE(erased) << "the frame that was not heard erased nothing";
  Reopen();
  EXPECT_EQ(Ask("\r", '\r'), "?\r") << "still in its bootloader, and the fault is spent";
  EXPECT_EQ(Ask(Frame('X', "1300"), '\r'), "+\r");
}

TEST_F(InstrumentTest, DropAtAPhaseRefusalsAndACorruptFrame) {
  Start(MakeInstrument("Tz3k", Faults({"drop=erase"}), SimMode::kActiveBootloader));
  EXPECT_EQ(Ask(Frame('g', ""), '\r'), "+3+\r");
  // drop=erase silences the line at the first erase frame.
  EXPECT_EQ(Ask(Frame('X', "1100"), '\r'), "");

  TearDown();
  Start(MakeInstrument("Tz3k", Faults({"refuse=erase"}), SimMode::kActiveBootloader));
  EXPECT_EQ(Ask(Frame('g', ""), '\r'), "+3+\r");
  EXPECT_EQ(Ask(Frame('X', "1100"), '\r'), "?\r");
  EXPECT_EQ(Ask(Frame('X', "1100"), '\r'), "?\r") << "every time";
  EXPECT_NE(instrument_->State().flash.At(0x1100), 0xFF) << "nothing erased";
  EXPECT_EQ(Ask(Frame('@', "4000"), '\r'), "+\r") << "only the erase is refused";

  TearDown();
  Start(MakeInstrument("Tz3k", Faults({"corrupt=2"}), SimMode::kActiveBootloader));
  // Under corrupt=2 the second W frame arrives damaged and is answered '-'.
  ASSERT_EQ(Ask(Frame('X', "4000"), '\r'), "+\r");
  ASSERT_EQ(Ask(Frame('@', "4000"), '\r'), "+\r");
  EXPECT_EQ(Ask(Frame('W', "1111"), '\r'), "+\r");
  EXPECT_EQ(Ask(Frame('W', "2222"), '\r'), "-\r") << "damaged on the line";
  EXPECT_EQ(Ask(Frame('W', "2222"), '\r'), "+\r") << "the retry arrives whole";
  // The damaged frame did not move the address: the retried word lands at 0x4002, right after
  // 0x1111 at 0x4000.
  EXPECT_EQ(instrument_->State().flash.Word(0x4002), 0x2222);
}

// A line that dies at a text command takes everything after it: the logout
// too, and for a cut also what follows opening the port again.
TEST_F(InstrumentTest, TheLineDiesAtATextCommand) {
  struct Case {
    const char* fault;
    const char* reopened;  // "get -batt" after opening the port again
  };
  // drop=cmd:-batt silences the line until the port is opened again; cut=cmd:-batt keeps it silent
  // even then.
  const Case cases[] = {{"drop=cmd:-batt", "\r85\r>"}, {"cut=cmd:-batt", ""}};
  for (const Case& c : cases) {
    TearDown();
    Start(MakeInstrument("Tz3k", Faults({c.fault})));
    EXPECT_EQ(Ask("get -ver\r"), "\rTZ3K 2.03\r>") << c.fault << ": only the word strikes";
    EXPECT_EQ(Ask("get -batt\r"), "") << c.fault;
    EXPECT_EQ(Ask("logout\r"), "") << c.fault;
    Reopen();
    EXPECT_EQ(Ask("get -batt\r"), c.reopened) << c.fault;
  }
}

// After the restart into new firmware: the line lost at the reconnect (once,
// or for good) or at the first setting written back, and firmware that
// answers as another model.
TEST_F(InstrumentTest, FaultsAfterTheRestart) {
  struct Case {
    const char* fault;
    const char* reconnect;  // the first "get -ver" after the restart
    const char* set;        // then a setting written back
    const char* reopened;   // "get -ver" after opening the port again
  };
  const char* kNew = "\rTZ3K 2.04\r>";
  // drop=restart and cut=restart strike at the first command after the restart; drop=restore and
  // cut=restore strike at the first setting written back. A drop is over once the port is
  // reopened, a cut is not. restart-as=Tz30 makes the new firmware answer as a Tz30 1.13 and
  // accept the setting.
  const Case cases[] = {
      {"drop=restart", "", "", kNew},
      {"cut=restart", "", "", ""},
      {"drop=restore", kNew, "", kNew},
      {"cut=restore", kNew, "", ""},
      {"restart-as=Tz30", "\rTZ30 1.13\r>", "\rOK\r>", "\rTZ30 1.13\r>"},
  };
  for (const Case& c : cases) {
    TearDown();
    Start(MakeInstrument("Tz3k", Faults({c.fault}), SimMode::kActiveBootloader));
    EXPECT_EQ(Ask("get -ver\r", '\r'), "+3+\r") << "no restart yet: nothing happens";
    Program(MakeTestImage("TZ3K 2.04", 0xCC00, 0x2806));
    // From here on, each case depends on the fault named for it.
    WaitForRestart("Tz3k");
    EXPECT_EQ(Ask("get -ver\r"), c.reconnect) << c.fault;
    EXPECT_EQ(Ask("set -w 900\r"), c.set) << c.fault;
    Reopen();
    EXPECT_EQ(Ask("get -ver\r"), c.reopened) << c.fault;
  }
}

}  // namespace
}  // namespace vorobsl::sim
