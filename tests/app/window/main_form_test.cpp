// The window logic against a scripted toolkit: start-up and exit, the port
// list, the menus, Help and About, and whole updates against the simulated
// instrument in virtual time.
#include "app/window/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/updater.h"
#include "app/window/window_texts.h"
#include "bootloader/voro_bsl_host.h"
#include "log/voro_log.h"
#include "tests/app/window/fake_toolkit.h"
#include "tests/app/window/frame_gate.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ti_txt_writer.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::FakeToolkit;
using testing::MemorySettings;
using C = Control;

class MainFormTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> arguments = {},
             const BuiltinFirmware& firmware = kBuiltinFirmware) {
    FormSetup setup;
    setup.arguments = std::move(arguments);
    setup.dataFolder = dir_.Path().string();
    setup.ports = &ports_;
    setup.settings = &settings_;
    setup.version = {true, "1.6.0.24"};
    setup.firmware = &firmware;
    setup.engine = engine_;
    form_ = std::make_unique<MainForm>(&toolkit_, std::move(setup));
    toolkit_.form = form_.get();
    form_->FormShow();
  }

  // A firmware file of a few bytes and a reset vector, named as users name them.
  std::string FirmwareFile(const std::string& name) {
    const uint16_t vectors[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xC000};
    const std::string path = dir_.File(name);
    testing::WriteFileBytes(path, testing::TiTxt({{0xC000, {0x31, 0x40, 0x00, 0x3C}}}, vectors));
    return path;
  }

  void Open(const std::string& path) {
    toolkit_.chosenFile = path;
    form_->OpenFirmwareFile1Click();
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const Message& s : toolkit_.notices)
      titles.push_back(s.title);
    return titles;
  }

  testing::VirtualClock clock_;
  EngineSeams engine_{&clock_, {}};  // the system's ports unless a test plugs a line in
  testing::TempDir dir_;
  testing::ScriptedPortSource ports_;
  MemorySettings settings_;
  FakeToolkit toolkit_;
  std::unique_ptr<MainForm> form_;
};

TEST_F(MainFormTest, SwitchesSetTheModeTheMenusAndTheEraseWarning) {
  struct Case {
    std::vector<std::string> arguments;
    bool rep;
    bool factory;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"-rep"}, true, false},
      {{"-factory"}, true, true},
      {{"-rep", "-rep", "--port", "x"}, true, false},
      // Only exact, case-sensitive matches count.
      {{"-REP", "-Factory", "-reply", "rep", "-factory "}, false, false},
  };
  for (const Case& c : cases) {
    toolkit_ = FakeToolkit();
    Start(c.arguments);
    const std::string which = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(form_->State().repMode, c.rep) << which;
    EXPECT_EQ(form_->State().factoryMode, c.factory) << which;
    EXPECT_EQ(toolkit_.Enabled(C::kOpenFirmwareFile1), c.rep) << which;
    EXPECT_EQ(toolkit_.Visible(C::kDontEraseData1), c.factory) << which;
    EXPECT_EQ(toolkit_.Visible(C::kPromptforSerialNumber1), c.factory) << which;
    // The warning is armed once, and shown once when it fires; never when repairing.
    EXPECT_EQ(toolkit_.armed.count(Timer::kEraseWarn), c.rep ? 0u : 1u) << which;
    EXPECT_EQ(TimerInterval(Timer::kEraseWarn), 500u);
    if (!c.rep) {
      ASSERT_TRUE(toolkit_.Fire(Timer::kEraseWarn));
      EXPECT_FALSE(toolkit_.Fire(Timer::kEraseWarn));
      ASSERT_EQ(toolkit_.notices.size(), 1u) << which;
      EXPECT_EQ(toolkit_.notices[0].title, "Data Erase Warning");
      EXPECT_EQ(toolkit_.notices[0].text,
                "WARNING: The Tz3k Firmware Updater will erase all measurment data\n stored in "
                "your Tz3k.\n\n Please download any data you want to save before continuing.");
      EXPECT_EQ(toolkit_.beeps, std::vector<Sound>{Sound::kExclamation});
    }
    EXPECT_FALSE(toolkit_.armed.count(Timer::kConstructorErrors)) << which;
    form_->FormClose();
  }
}

TEST_F(MainFormTest, StartUpShowsTheBuiltInImageAndItsModel) {
  ports_.Add("ttyUSB0", "FT232R USB UART", true);
  Start();
  EXPECT_EQ(toolkit_.caption, "Tz3k Firmware Updater");
  EXPECT_EQ(toolkit_.applicationTitle, "Tz3k Updater");
  EXPECT_EQ(toolkit_.TextOf(C::kUserText2), "Tz3k 2.04");
  EXPECT_EQ(toolkit_.TextOf(C::kUserText1), "This utility updates Tz3k firmware to");
  EXPECT_EQ(toolkit_.TextOf(C::kCommLabel), "Connect to Tz3k with Comm Port");
  EXPECT_EQ(toolkit_.TextOf(C::kLblConnect), "Connect Tz3k to computer comm port.");
  EXPECT_EQ(toolkit_.items, std::vector<std::string>{"ttyUSB0 FT232R USB UART"});
  EXPECT_EQ(form_->Update()->State().imageVersion, 204u);
  EXPECT_EQ(form_->Log()->Path(), dir_.File("frmMain.errors.txt"));
}

TEST_F(MainFormTest, SettingsAreReadAtStartAndAllWrittenAtExit) {
  ports_.Add("COM1");
  ports_.Add("COM3");

  // First run on a clean account: defaults, then the first listed port saved.
  Start();
  EXPECT_FALSE(toolkit_.Checked(C::kVerboseErrorFile1));
  EXPECT_FALSE(toolkit_.Checked(C::kForceFindAllCommPorts1));
  EXPECT_EQ(settings_.writes, 0);
  toolkit_.Close();
  EXPECT_TRUE(toolkit_.closed);
  EXPECT_EQ(settings_.writes, 1);
  EXPECT_FALSE(settings_.stored.findAllComms);
  EXPECT_FALSE(settings_.stored.verboseLog);
  EXPECT_EQ(settings_.stored.commPort, "COM1");

  // The next start reads them back; what the user changes is saved at exit.
  toolkit_ = FakeToolkit();
  settings_.stored = {true, true, "COM3"};
  Start();
  EXPECT_TRUE(toolkit_.Checked(C::kVerboseErrorFile1));
  EXPECT_TRUE(toolkit_.Checked(C::kForceFindAllCommPorts1));
  EXPECT_EQ(form_->Log()->Level(), VoroLog::kVerbose);
  EXPECT_EQ(toolkit_.selectedItem, 1);
  form_->VerboseErrorFile1Click();
  EXPECT_EQ(form_->Log()->Level(), VoroLog::kErrors);  // at once, not at the next start
  EXPECT_FALSE(toolkit_.Checked(C::kVerboseErrorFile1));
  form_->ForceFindAllCommPorts1Click();
  form_->cbCommPortChange(0);
  toolkit_.Close();
  EXPECT_EQ(settings_.writes, 2);
  EXPECT_FALSE(settings_.stored.findAllComms);
  EXPECT_FALSE(settings_.stored.verboseLog);
  EXPECT_EQ(settings_.stored.commPort, "COM1");
}

TEST_F(MainFormTest, SettingsThatCannotBeWrittenStillLetTheWindowClose) {
  settings_.writable = false;
  Start();
  const std::string logPath = form_->Log()->Path();
  toolkit_.Close();
  EXPECT_TRUE(toolkit_.closed);
  EXPECT_EQ(form_->Log(), nullptr);
  EXPECT_NE(testing::ReadFileBytes(logPath).find("Could not save the settings at exit"),
            std::string::npos);
}

TEST_F(MainFormTest, AnEmptyLogIsDeletedAtExitAndAWrittenOneKept) {
  Start();
  const std::string logPath = form_->Log()->Path();
  toolkit_.Close();
  EXPECT_FALSE(std::filesystem::exists(logPath));

  toolkit_ = FakeToolkit();
  Start();
  form_->Log()->Write(VoroLog::kErrors, "test", "something happened");
  toolkit_.Close();
  EXPECT_TRUE(std::filesystem::exists(logPath));
}

TEST_F(MainFormTest, TheStoredPortIsPreselectedOnlyWhenItsNameMatchesExactly) {
  struct Case {
    std::optional<std::string> stored;
    std::vector<std::string> listed;
    std::vector<std::string> items;
    int selected;
    std::string port;
    bool start;
  };
  const Case cases[] = {
      {"COM4", {"COM1", "COM3", "COM4"}, {"COM1", "COM3", "COM4"}, 2, "COM4", true},
      {"com4", {"COM1", "COM3", "COM4"}, {"COM1", "COM3", "COM4"}, 0, "COM1", true},
      {std::nullopt, {"COM1", "COM3"}, {"COM1", "COM3"}, 0, "COM1", true},
      {"COM4", {}, {"No Comm Ports Found"}, -1, "", false},
  };
  for (const Case& c : cases) {
    toolkit_ = FakeToolkit();
    ports_ = testing::ScriptedPortSource();
    for (const std::string& name : c.listed)
      ports_.Add(name);
    settings_.stored = {false, false, c.stored};
    Start();
    const std::string which = c.stored.value_or("(none)");
    EXPECT_EQ(toolkit_.items, c.items) << which;
    EXPECT_EQ(toolkit_.selectedItem, c.selected) << which;
    EXPECT_EQ(form_->Ports().commPortName, c.port) << which;
    EXPECT_EQ(toolkit_.Enabled(C::kBtnStart), c.start) << which;
    EXPECT_EQ(toolkit_.Enabled(C::kUpdateFirmware1), c.start) << which;
    // Update Firmware (Ctrl+F) starts only what Start would.
    form_->UpdateFirmware1Click();
    EXPECT_EQ(toolkit_.armed.count(Timer::kStart), c.start ? 1u : 0u) << which;
    toolkit_.DisarmTimer(Timer::kStart);
    toolkit_.Close();
    EXPECT_EQ(settings_.stored.commPort, c.port) << which;
  }
}

TEST_F(MainFormTest, OpeningTheListFindsNewPortsAndAPickChoosesFromTheNewList) {
  ports_.Add("ttyS0");
  ports_.Add("ttyUSB0");
  settings_.stored.commPort = "ttyUSB0";
  Start();
  ports_ = testing::ScriptedPortSource();
  ports_.Add("ttyS0");
  ports_.Add("ttyACM0");
  ports_.Add("ttyUSB0");
  form_->cbCommPortDropDown();
  EXPECT_EQ(toolkit_.items, (std::vector<std::string>{"ttyS0", "ttyACM0", "ttyUSB0"}));
  EXPECT_EQ(toolkit_.selectedItem, 1);                // kept by index
  EXPECT_EQ(form_->Ports().commPortName, "ttyUSB0");  // until the user picks
  form_->cbCommPortChange(1);
  EXPECT_EQ(form_->Ports().commPortName, "ttyACM0");
}

TEST_F(MainFormTest, AFirmwareFileForAnotherModelChangesEveryModelTextButTheCaption) {
  Start({"-rep"});
  EXPECT_FALSE(toolkit_.Enabled(C::kBtnStart));  // no port found
  EXPECT_FALSE(toolkit_.Enabled(C::kUpdateFirmware1));
  Open(FirmwareFile("Tz30-1-14.txt"));
  EXPECT_TRUE(toolkit_.notices.empty());
  EXPECT_EQ(toolkit_.TextOf(C::kUserText2), "Tz30 1.14");
  EXPECT_EQ(toolkit_.TextOf(C::kUserText1), "This utility updates Tz30 firmware to");
  EXPECT_EQ(toolkit_.TextOf(C::kCommLabel), "Connect to Tz30 with Comm Port");
  EXPECT_EQ(toolkit_.TextOf(C::kLblConnect), "Connect Tz30 to computer comm port.");
  EXPECT_EQ(toolkit_.caption, "Tz3k Firmware Updater");
  EXPECT_EQ(toolkit_.applicationTitle, "Tz3k Updater");
  EXPECT_EQ(form_->Update()->State().settingsFileName, dir_.File("Tz30.settings.txt"));
  EXPECT_EQ(form_->Update()->State().imageVersion, 114u);
  EXPECT_EQ(toolkit_.beeps, std::vector<Sound>{Sound::kAsterisk});
  EXPECT_TRUE(toolkit_.Enabled(C::kBtnStart));
  EXPECT_TRUE(toolkit_.Enabled(C::kUpdateFirmware1));

  // Help still reads the Tz3k row for its warning, naming the new model.
  form_->Help2Click();
  EXPECT_NE(toolkit_.notices.back().text.find(
                "WARNING: Updating the firmware in your Tz30 will erase any stored measurement"),
            std::string::npos);

  // A name without a known model code.
  Open(FirmwareFile("Prototype-0-01.txt"));
  EXPECT_EQ(toolkit_.TextOf(C::kLblConnect), "Connect UNKNOWN to computer comm port.");
  EXPECT_EQ(form_->Update()->State().settingsFileName, dir_.File("UNKNOWN.settings.txt"));
}

TEST_F(MainFormTest, AFileThatIsRefusedOrCancelledChangesNothing) {
  Start({"-rep"});
  const VoroBSLHost& host = *form_->Host();
  const std::vector<uint32_t> vectors(host.vectors, host.vectors + kVectorCount);

  toolkit_.chosenFile.reset();
  form_->OpenFirmwareFile1Click();
  EXPECT_EQ(toolkit_.fileDialogs, 1);
  EXPECT_TRUE(toolkit_.notices.empty());

  const std::string bad = dir_.File("Tz30-1-14.txt");
  testing::WriteFileBytes(bad, "@FFFE\n00 CC\nthis is not firmware\n");
  Open(bad);
  ASSERT_EQ(toolkit_.notices.size(), 1u);
  EXPECT_EQ(toolkit_.notices[0].title, "File Error");
  EXPECT_EQ(toolkit_.notices[0].text,
            "The file \"Tz30-1-14.txt\" is not a valid firmware file.\n"
            "Please choose a new firmware file to open.");
  EXPECT_EQ(toolkit_.notices[0].kind, NoticeKind::kError);
  EXPECT_EQ(toolkit_.beeps, std::vector<Sound>{Sound::kHand});
  EXPECT_EQ(toolkit_.TextOf(C::kUserText2), "Tz3k 2.04");
  EXPECT_EQ(form_->Update()->State().targetModelName, "Tz3k");
  // The built-in image is still sent whole, vectors included.
  EXPECT_EQ(std::vector<uint32_t>(host.vectors, host.vectors + kVectorCount), vectors);
}

TEST_F(MainFormTest, HelpNamesTheModelAndWarnsAboutStoredData) {
  Start();
  form_->Help2Click();
  ASSERT_EQ(toolkit_.notices.size(), 1u);
  const Message& help = toolkit_.notices[0];
  EXPECT_EQ(help.title, "Help");
  EXPECT_EQ(help.kind, NoticeKind::kPlain);
  EXPECT_EQ(help.text.rfind("The Tz3k Firmware Updater replaces the firmware that operates your "
                            "Tz3k.\nFollowing the simple steps will help ensure a successful "
                            "update.\n\nWARNING: Updating the firmware in your Tz3k will erase any "
                            "stored measurement data.\nPlease download any measurement data "
                            "stored in your Tz3k that you want to save.\n\nStep 1.",
                            0),
            0u);
  EXPECT_NE(help.text.find("WARNING: Do not quit the Tz3k Firmware Updater while"),
            std::string::npos);
  EXPECT_EQ(help.text.back(), 'e');  // the web address ends it, without a line end
}

TEST(WindowTextsTest, AboutShowsTheProgramVersionRecord) {
  struct Case {
    bool present;
    const char* fileVersion;  // null: the record has no such string
    std::string engineLine;
  };
  const Case cases[] = {
      {true, "1.6.0.24", "VoroBSL Engine version 1.6.0.24\n"},
      {true, nullptr, "VoroBSL Engine version Unknown\n"},
      {false, nullptr, "VoroBSL Engine version \n"},
  };
  for (const Case& c : cases) {
    ProgramVersionRecord record{c.present, std::nullopt};
    if (c.fileVersion != nullptr) record.fileVersion = c.fileVersion;
    const std::string about = About(record).text;
    EXPECT_EQ(about.rfind("Halvern Universal Firmware Updater for Windows\n\n" + c.engineLine +
                              "Communication Protocol version 1.5.10\n\n",
                          0),
              0u)
        << about;
  }
  EXPECT_EQ(ReadProgramVersion().fileVersion, "1.6.0.24");
}

TEST_F(MainFormTest, AboutIsAnInformationNotice) {
  Start();
  form_->About1Click();
  ASSERT_EQ(toolkit_.notices.size(), 1u);
  EXPECT_EQ(toolkit_.notices[0].title, "About");
  EXPECT_EQ(toolkit_.notices[0].kind, NoticeKind::kInformation);
  EXPECT_EQ(toolkit_.beeps, std::vector<Sound>{Sound::kAsterisk});
}

TEST_F(MainFormTest, ADamagedBuiltInImageIsReportedAfterTheWindowAppearsAndEndsTheProgram) {
  BuiltinFirmware damaged = kBuiltinFirmware;
  damaged.checkSum += 1;
  ports_.Add("ttyS0");
  Start({}, damaged);
  EXPECT_TRUE(toolkit_.notices.empty());
  EXPECT_FALSE(toolkit_.armed.count(Timer::kEraseWarn));  // never a box over its report
  form_->btnStartClick();  // before the report: the damaged image is never sent
  EXPECT_FALSE(toolkit_.armed.count(Timer::kStart));
  const std::string logPath = form_->Log()->Path();
  ASSERT_TRUE(toolkit_.Fire(Timer::kConstructorErrors));
  ASSERT_FALSE(toolkit_.notices.empty());
  EXPECT_EQ(toolkit_.notices[0].title, "Application Launch Error");
  EXPECT_EQ(toolkit_.notices[0].text,
            "The internal firware file for this Tz3k Firmware Updater is corrupt.\n\n"
            "Please restart this application and try again.");
  EXPECT_EQ(toolkit_.notices[0].kind, NoticeKind::kError);
  EXPECT_TRUE(toolkit_.closed);
  EXPECT_EQ(settings_.writes, 1);
  EXPECT_NE(testing::ReadFileBytes(logPath).find(
                "VoroBSL frmMain: HostBSL class got an constructor error (-101)"),
            std::string::npos);
}

TEST_F(MainFormTest, ReplaceSerialNumberShowsItsBoxAndTakesTheFocus) {
  Start({"-factory"});
  form_->PromptforSerialNumber1Click();
  EXPECT_TRUE(toolkit_.Checked(C::kPromptforSerialNumber1));
  EXPECT_TRUE(toolkit_.Visible(C::kNewSNstr));
  EXPECT_TRUE(toolkit_.Visible(C::kNewSN));
  EXPECT_EQ(toolkit_.focus, C::kNewSNstr);
  form_->PromptforSerialNumber1Click();
  EXPECT_FALSE(toolkit_.Visible(C::kNewSNstr));
  EXPECT_FALSE(toolkit_.Visible(C::kNewSN));
  EXPECT_TRUE(toolkit_.notices.empty());
}

// Whole updates through the window against the simulated instrument, on the
// update's own thread; the test's thread is the window's.
class FormUpdateTest : public MainFormTest {
 protected:
  void SetUp() override {
    ports_.Add(sim::testing::kPortName, "USB Serial Port", true);
    engine_.devices = [this] { return line_ ? line_->MakeDevice() : MakeSystemPortDevice(); };
  }

  void Connect(std::unique_ptr<sim::Instrument> instrument,
               const std::string& port = sim::testing::kPortName) {
    line_.reset();
    instrument_ = std::move(instrument);
    line_ = std::make_unique<sim::SimLine>(instrument_.get(), port, clock_);
  }

  // Presses a control, then lets the start timer start the update.
  void Press(Control control) {
    form_->Command(control);
    EXPECT_FALSE(toolkit_.Enabled(C::kBtnStart));
    EXPECT_FALSE(toolkit_.Enabled(C::kBtnClose));
    EXPECT_FALSE(toolkit_.Enabled(C::kUpdateFirmware1));
    ASSERT_TRUE(toolkit_.Fire(Timer::kStart));
  }
  // Runs the window's events until the update has ended.
  void Finish() {
    ASSERT_TRUE(toolkit_.RunUntil([&] { return !form_->State().updating; }));
  }
  void RunFrom(Control control) {
    Press(control);
    Finish();
  }

  testing::ScopedTimeZone zone_{"UTC"};
  std::unique_ptr<sim::Instrument> instrument_;
  std::unique_ptr<sim::SimLine> line_;
};

// A port the list cannot offer (a network port, say) is typed into the box.
TEST_F(FormUpdateTest, AnUpdateRunsOnAPortNameTypedIntoTheBox) {
  ports_ = testing::ScriptedPortSource();  // the list offers nothing
  Connect(sim::testing::MakeInstrument("Tz3k"));
  Start({"-rep"});
  EXPECT_FALSE(toolkit_.Enabled(C::kBtnStart));
  form_->cbCommPortEdit(sim::testing::kPortName);
  EXPECT_TRUE(toolkit_.Enabled(C::kBtnStart));
  EXPECT_TRUE(toolkit_.Enabled(C::kUpdateFirmware1));
  form_->cbCommPortDropDown();  // opening the list keeps what was typed
  EXPECT_EQ(toolkit_.selectedItem, -1);
  EXPECT_EQ(toolkit_.TextOf(C::kCbCommPort), sim::testing::kPortName);
  RunFrom(C::kBtnStart);
  EXPECT_TRUE(toolkit_.notices.empty());
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
  form_->cbCommPortEdit("");
  EXPECT_FALSE(toolkit_.Enabled(C::kBtnStart));
  EXPECT_FALSE(toolkit_.Enabled(C::kUpdateFirmware1));
}

// udev's stable names, typed or pasted into the box, run past 100 characters.
TEST_F(FormUpdateTest, AnUpdateRunsOnALongByIdNameTypedIntoTheBox) {
  const std::string port =
      "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
      "5c3a1b2e9d47ed11a0f3c8e6d2b14f07-if00-port0";
  Connect(sim::testing::MakeInstrument("Tz3k"), port);
  Start({"-rep"});
  form_->cbCommPortEdit(port);
  RunFrom(C::kBtnStart);
  EXPECT_TRUE(toolkit_.notices.empty());
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
}

TEST_F(FormUpdateTest, AWholeUpdateKeepsTheWindowSafeUntilItIsDone) {
  Connect(sim::testing::MakeInstrument("Tz3k"));
  Start({"-factory"});
  form_->PromptforSerialNumber1Click();
  toolkit_.SetText(C::kNewSNstr, "TK-500");
  Press(C::kBtnStart);

  // While it runs, the window is busy and refuses to close or start again.
  EXPECT_TRUE(form_->State().updating);
  EXPECT_TRUE(toolkit_.waitCursor);
  EXPECT_FALSE(toolkit_.Enabled(C::kCbCommPort));
  EXPECT_FALSE(toolkit_.Enabled(C::kOpenFirmwareFile1));
  EXPECT_EQ(toolkit_.TextOf(C::kLblConnect), "Do NOT disconnect Tz3k until finished.");
  toolkit_.Close();
  toolkit_.arms.clear();
  form_->btnStartClick();
  form_->UpdateFirmware1Click();
  form_->OpenFirmwareFile1Click();
  form_->cbCommPortDropDown();
  Finish();

  ASSERT_EQ(toolkit_.alerts.size(), 1u);
  EXPECT_EQ(toolkit_.alerts[0].title, "Don't Quit Now!");
  EXPECT_EQ(toolkit_.alerts[0].text,
            "The Tz3k Firmware Updater is updating your Tz3k!\nThis process should NOT be "
            "interrupted.\n\nYour Tz3k may be unusable or have missing settings\nuntil you "
            "complete the firmware update process.\n\nClick OK to continue updating your Tz3k.\n");
  EXPECT_TRUE(toolkit_.arms.empty());  // nothing started a second update
  EXPECT_EQ(toolkit_.fileDialogs, 0);

  EXPECT_TRUE(toolkit_.notices.empty());
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
  EXPECT_EQ(instrument_->State().settings.at("sn"), "TK-500");
  const std::vector<int>& bar = toolkit_.positions;
  EXPECT_EQ(std::vector<int>(bar.end() - 5, bar.end()), (std::vector<int>{92, 94, 96, 98, 100}));
  EXPECT_EQ(toolkit_.TextOf(C::kStatusText).rfind("Successfully updated firmware in ", 0), 0u);
  EXPECT_TRUE(toolkit_.Visible(C::kStatusText));
  EXPECT_EQ(toolkit_.TextOf(C::kLblConnect), "You may disconnect your Tz3k now.");
  EXPECT_EQ(toolkit_.beeps.back(), Sound::kAsterisk);

  // Idle again: Enter now closes; the new serial number was for that instrument only.
  EXPECT_FALSE(form_->State().updating);
  EXPECT_FALSE(toolkit_.waitCursor);
  for (const Control c :
       {C::kBtnStart, C::kBtnClose, C::kUpdateFirmware1, C::kCbCommPort, C::kOpenFirmwareFile1}) {
    EXPECT_TRUE(toolkit_.Enabled(c)) << static_cast<int>(c);
  }
  EXPECT_EQ(toolkit_.defaultButton, C::kBtnClose);
  EXPECT_FALSE(toolkit_.Checked(C::kPromptforSerialNumber1));
  EXPECT_FALSE(toolkit_.Visible(C::kNewSNstr));
  EXPECT_FALSE(toolkit_.Visible(C::kNewSN));
  EXPECT_EQ(toolkit_.TextOf(C::kNewSNstr), "");
  EXPECT_FALSE(form_->State().replaceSerial);

  // Closing, refused while it ran, is done once it has ended, as asked.
  EXPECT_TRUE(toolkit_.closed);
}

// Help, About, the close refusal and the erase warning inform and ask
// nothing: left open mid-upload, they never keep a frame from the instrument.
TEST_F(FormUpdateTest, ABoxLeftOpenMidUploadNeverHoldsUpTheInstrumentsFrames) {
  struct Case {
    const char* title;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"Help", [&] { form_->Command(C::kHelp2); }},
      {"About", [&] { form_->Command(C::kAbout1); }},
      {"Don't Quit Now!", [&] { toolkit_.Close(); }},
      {"Data Erase Warning", [&] { toolkit_.Fire(Timer::kEraseWarn); }},
  };
  constexpr int kHeldAt = 10;
  constexpr int kWhileOpen = 20;
  for (const Case& c : cases) {
    toolkit_ = FakeToolkit();
    Connect(sim::testing::MakeInstrument("Tz3k"));
    testing::FrameGate gate(*instrument_, kHeldAt, [&] { toolkit_.Wake(); });
    Start();
    Press(C::kBtnStart);
    ASSERT_TRUE(toolkit_.RunUntil([&] { return gate.Holding(); })) << c.title;

    // The box opens while the update waits at the gate, lets it go, and stays
    // open until the instrument has heard more frames.
    bool framesFlowed = false;
    toolkit_.noticeOpenUntil = [&] {
      gate.Release();
      framesFlowed = gate.Frames() >= kHeldAt + kWhileOpen;
      return framesFlowed;
    };
    c.open();
    EXPECT_TRUE(framesFlowed) << c.title;
    std::vector<Message> shown = toolkit_.notices;
    shown.insert(shown.end(), toolkit_.alerts.begin(), toolkit_.alerts.end());
    ASSERT_EQ(shown.size(), 1u) << c.title;
    EXPECT_EQ(shown[0].title, c.title);

    toolkit_.noticeOpenUntil = nullptr;
    Finish();
    EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04") << c.title;
    EXPECT_EQ(toolkit_.positions.back(), 100) << c.title;
    form_->FormClose();
  }
}

// A box that is no longer true closes itself when the update ends: "Don't
// Quit Now!" (and the window then closes, as asked), and the erase warning
// that came due during an update started at once.
TEST_F(FormUpdateTest, ABoxNoLongerTrueClosesItselfWhenTheUpdateEnds) {
  const std::function<void()> opens[] = {[&] { toolkit_.Close(); },
                                         [&] { toolkit_.Fire(Timer::kEraseWarn); }};
  for (const bool dontQuit : {true, false}) {
    toolkit_ = FakeToolkit();
    Connect(sim::testing::MakeInstrument("Tz3k"));
    Start();
    Press(C::kBtnStart);
    // Open until the update ends, or for ever were it not closed.
    toolkit_.noticeOpenUntil = [] { return false; };
    opens[dontQuit ? 0 : 1]();
    toolkit_.noticeOpenUntil = nullptr;
    EXPECT_EQ(toolkit_.dismissed, 1) << dontQuit;
    Finish();
    EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
    EXPECT_EQ(toolkit_.closed, dontQuit);
    form_->FormClose();
  }
  // The warning comes due only after an update started at once has ended:
  // what it warns of is done.
  toolkit_ = FakeToolkit();
  Connect(sim::testing::MakeInstrument("Tz3k"));
  Start();
  RunFrom(C::kBtnStart);
  ASSERT_TRUE(toolkit_.Fire(Timer::kEraseWarn));
  EXPECT_TRUE(toolkit_.notices.empty());
}

// One box at a time: the update's own message waits for the box the user has
// open, and goes on meanwhile to its end.
TEST_F(FormUpdateTest, TheUpdatesMessageWaitsForTheBoxThatIsOpen) {
  Connect(sim::testing::MakeInstrument("Tz30"));
  Start({"-rep"});
  Press(C::kBtnStart);
  toolkit_.noticeOpenUntil = [&] { return !form_->State().updateRunning; };
  form_->Help2Click();
  toolkit_.noticeOpenUntil = nullptr;
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Help", "Wrong Device"}));
  EXPECT_EQ(toolkit_.beeps.back(), Sound::kHand);  // as the second box opened
}

// Start pressed, then Help within the start timer's 100 ms: the update starts
// when Help is closed, never under it.
TEST_F(FormUpdateTest, TheStartTimerWaitsForABoxOpenedBeforeItFired) {
  Connect(sim::testing::MakeInstrument("Tz3k"));
  Start({"-rep"});
  form_->Command(C::kBtnStart);
  bool startedUnderHelp = false;
  toolkit_.noticeOpenUntil = [&] {
    toolkit_.Fire(Timer::kStart);
    startedUnderHelp = form_->State().updating;
    return true;
  };
  form_->Help2Click();
  toolkit_.noticeOpenUntil = nullptr;
  EXPECT_FALSE(startedUnderHelp);
  EXPECT_TRUE(form_->State().updating);
  Finish();
  EXPECT_EQ(Titles(), std::vector<std::string>{"Help"});
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
}

// A question is the one thing the update waits for; the erase warning that
// comes due while it is open waits its turn.
TEST_F(FormUpdateTest, TheAnswerToAQuestionDecidesAndATimerWaitsForIt) {
  for (const bool ok : {false, true}) {
    toolkit_ = FakeToolkit();
    sim::InstrumentState state = sim::testing::MakeInstrument("Tz3k")->State();
    state.version = "2.05";
    Connect(
        std::make_unique<sim::Instrument>(std::move(state), sim::FaultSet{}, sim::WireTiming()));
    Start();
    Press(C::kBtnStart);
    toolkit_.answerOk = ok;
    bool warnedDuringTheQuestion = false;
    toolkit_.onQuestion = [&] {
      toolkit_.Fire(Timer::kEraseWarn);
      warnedDuringTheQuestion = !toolkit_.notices.empty();
    };
    Finish();
    EXPECT_FALSE(warnedDuringTheQuestion);
    ASSERT_EQ(toolkit_.questions.size(), 1u);
    EXPECT_EQ(toolkit_.questions[0].title, "Newer Firmware");
    EXPECT_EQ(Titles(), std::vector<std::string>{"Data Erase Warning"});
    EXPECT_EQ(instrument_->Firmware().identification, ok ? "TZ3K 2.04" : "TZ3K 2.05") << ok;
    form_->FormClose();
  }
}

// The window closed (the program ended) while the update waits for an
// answer: the question is answered Cancel, and the update ends before the
// window is gone.
TEST_F(FormUpdateTest, AQuestionLeftUnansweredAtTheEndIsCancel) {
  sim::InstrumentState state = sim::testing::MakeInstrument("Tz3k")->State();
  state.version = "2.05";
  Connect(std::make_unique<sim::Instrument>(std::move(state), sim::FaultSet{}, sim::WireTiming()));
  Start({"-rep"});
  Press(C::kBtnStart);
  form_.reset();
  EXPECT_TRUE(toolkit_.questions.empty());
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.05");
  EXPECT_FALSE(line_->IsOpen());
}

TEST_F(FormUpdateTest, AFailedUpdateReportsOnceAndResetsTheWindow) {
  Connect(sim::testing::MakeInstrument("Tz30"));
  Start({"-rep"});
  // Reset once its message is closed, not under it.
  bool resetUnderTheMessage = false;
  toolkit_.noticeOpenUntil = [&] {
    resetUnderTheMessage = toolkit_.Enabled(C::kBtnStart) || !form_->State().updating;
    return true;
  };
  RunFrom(C::kUpdateFirmware1);
  toolkit_.noticeOpenUntil = nullptr;
  EXPECT_FALSE(resetUnderTheMessage);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Wrong Device"});
  EXPECT_FALSE(toolkit_.Visible(C::kStatusText));
  EXPECT_EQ(toolkit_.positions.back(), 0);
  EXPECT_EQ(toolkit_.TextOf(C::kLblConnect), "Connect Tz3k to computer comm port.");
  EXPECT_TRUE(toolkit_.Enabled(C::kBtnStart));
  EXPECT_TRUE(toolkit_.Enabled(C::kCbCommPort));
  EXPECT_EQ(toolkit_.defaultButton, C::kBtnClose);
  EXPECT_FALSE(form_->State().updating);
}

// The status line stays after the message box: it says what the box said.
TEST_F(FormUpdateTest, SettingsNotAllRestoredAreNoSuccessOnTheStatusLine) {
  Connect(sim::testing::MakeInstrument("Tz3k", sim::testing::Faults({"error=set -w"})));
  Start({});
  RunFrom(C::kBtnStart);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Settings Error"});
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
  const std::string status = toolkit_.TextOf(C::kStatusText);
  EXPECT_EQ(status.rfind("Updated firmware in ", 0), 0u) << status;
  EXPECT_NE(status.find(" seconds, but the settings were not all restored."), std::string::npos)
      << status;
  EXPECT_TRUE(toolkit_.Visible(C::kStatusText));
  EXPECT_EQ(toolkit_.positions.back(), 100);
  EXPECT_FALSE(form_->State().updating);
}

TEST_F(FormUpdateTest, DontEraseDataKeepsTheStoredMeasurements) {
  Connect(sim::testing::MakeInstrument("Tz30"));
  Start({"-factory"});
  const std::string file = dir_.File("Tz30-1-14.txt");
  testing::WriteFileBytes(
      file, sim::testing::TiTxtOf(sim::testing::MakeTestImage("TZ30 1.14", 0xC000, 0x800)));
  Open(file);
  form_->DontEraseData1Click();
  EXPECT_TRUE(toolkit_.Checked(C::kDontEraseData1));
  const uint32_t records = instrument_->State().records;
  ASSERT_GT(records, 0u);
  RunFrom(C::kBtnStart);
  EXPECT_TRUE(toolkit_.notices.empty());
  EXPECT_EQ(instrument_->Firmware().identification, "TZ30 1.14");
  EXPECT_EQ(instrument_->State().records, records);
}

}  // namespace
}  // namespace vorobsl
