// The simulator driven through the engine's own layers: the logger command
// layer identifies every model, the bootloader host programs the built-in
// image, and each fault gives the code of the layer that meets it. Over real
// pseudo-terminals (real time), and once in-process under a virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bootloader/bsl_operations.h"
#include "bootloader/voro_bsl_host.h"
#include "protocol/logger/connection.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/device_time.h"
#include "protocol/logger/erase_data.h"
#include "protocol/logger/identification.h"
#include "protocol/logger/instrument_model.h"
#include "protocol/logger/settings_commands.h"
#include "protocol/logger/settings_transfer.h"
#include "serial/host.h"
#include "serial/result_codes.h"
#include "sim/state_file.h"
#include "tests/sim/pty_fixture.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/image_memory.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::sim {
namespace {

using testing::Faults;
using testing::MakeInstrument;
using testing::MakeTestImage;
using testing::ServedInstrument;
using testing::SimProcess;
using vorobsl::testing::TempDir;

constexpr uint32_t kEraseFrom = 0x1000;
constexpr uint32_t kEraseTo = 0xF9FF;
constexpr uint32_t kTz3kRestartDelayMs = 1000;
// What the update saves of a Tz3k.
constexpr uint32_t kTz3kSelection = 0x08000077;

// Connects as the instrument layer does: 3 tries a command, a serial cable, 9600 baud.
int Connect(Solum_Protocol* link, const std::string& port) {
  LinkConfig config{};
  config.serialTries = 3;
  ConfigureLink(link, &config, 1);
  ConnectParams params{};
  std::strncpy(params.portName, port.c_str(), sizeof params.portName - 1);
  params.kind = kLinkSerial;
  params.baudCode = 2;
  return ConnectDevice(link, &params);
}

// The bootloader part of an update as the update sequence runs it: 1, or the
// first failure.
int LoadFirmware(VoroBSLHost* host, const std::string& port) {
  int r = BSLConnect(host, port.c_str(), true, 3);
  if (r > 0) r = BSLEraseFlash(host, kEraseFrom, kEraseTo);
  if (r > 0) r = BSLSendFirmware(host);
  if (r > 0) r = BSLSendVectors(host);
  BSLDisconnect(host);
  return r > 0 ? 1 : r;
}

// After the restart, as the update does: reconnect (up to 3 tries, 1 s apart),
// then the new firmware's identification and its self-check's answer.
struct NewFirmware {
  int connect = 0;
  std::string identification;
  std::string selfCheck;
};

NewFirmware CheckNewFirmware(const std::string& port) {
  HostWait(kTz3kRestartDelayMs);
  NewFirmware found;
  Solum_Protocol link(nullptr);
  for (int attempt = 0; attempt < 3; ++attempt) {
    found.connect = Connect(&link, port);
    if (found.connect > 0) break;
    HostWait(1000);
  }
  if (found.connect <= 0) return found;
  found.identification = link.settings.versionText;
  CommandAnswer<32> answer;
  if (Ask(&link, "post -init\r", '>', 6000, &answer) > 0) found.selfCheck = answer.text;
  DisconnectDevice(&link);
  return found;
}

// What the flash must hold after the host's image went in: the image and its
// vectors, erased flash elsewhere, the bootloader untouched.
std::vector<uint8_t> ExpectedFlash(const VoroBSLHost& host) {
  vorobsl::testing::Memory memory =
      vorobsl::testing::ImageTextMemory(std::string(host.image.get(), host.imageLength));
  vorobsl::testing::AddVectors(&memory, host.vectors);
  std::vector<uint8_t> flash = vorobsl::testing::FlashOf(memory);
  const FlashMemory fresh;
  for (uint32_t a = kBootloaderStart; a < kTopSegmentStart; ++a)
    flash[a] = fresh.At(a);
  return flash;
}

void ExpectFlash(const FlashMemory& flash, const std::vector<uint8_t>& expected) {
  for (uint32_t a = 0; a < kFlashSize; ++a)
    ASSERT_EQ(flash.At(a), expected[a]) << std::hex << a;
}

// A firmware for the host made from a test image: its text, vectors and check values.
class HostFirmware {
 public:
  explicit HostFirmware(const testing::TestImage& image) : text_(image.Text()) {
    int32_t sum = 0;
    for (char c : text_)
      sum += static_cast<signed char>(c);
    const auto length = static_cast<uint32_t>(text_.size());
    firmware_ = {"test image", 0, 0, text_.c_str(), length, length, sum, {}};
    for (int i = 0; i < kVectorCount; ++i)
      firmware_.vectors[i] = image.vectors[i];
  }
  HostFirmware(const HostFirmware&) = delete;
  HostFirmware& operator=(const HostFirmware&) = delete;
  const BuiltinFirmware& Firmware() const { return firmware_; }

 private:
  std::string text_;
  BuiltinFirmware firmware_{};
};

FlashMemory FlashInStateFile(const std::string& path) {
  InstrumentState state;
  std::string error;
  EXPECT_TRUE(LoadStateFile(path, &state, &error)) << error;
  return state.flash;
}

TEST(EngineOverPtyTest, EveryModelIsIdentifiedByTheLoggerLayer) {
  struct Case {
    const char* model;
    int row;
    uint32_t version;
  };
  const Case cases[] = {
      {"Tz3k", kModelTz3k, 203},
      {"Tz30", kModelTz30, 113},
      {"Relaymaster", kModelRelaymaster, 110},
      {"Hygrometer L", kModelHygrometerL, 120},
      {"TC3 Max", kModelTc3Max, 210},
      {"Stoma Gauge 40", kModelStomaGauge, 140},
      {"Isotherm VX", kModelIsothermVx, 107},
      {"Hygrometer Mk 3B", kModelHygrometerMk3B, 352},
      {"Solum-TE", kModelSolumTe, 121},
      {"Solum Comm Dev", kModelCommDevice, 105},
  };
  for (const Case& c : cases) {
    ServedInstrument served(MakeInstrument(c.model, {}, SimMode::kApp, QuickTiming()));
    Solum_Protocol link(nullptr);
    ASSERT_EQ(Connect(&link, served.Path()), 1) << c.model;
    InstrumentModel record{};
    EXPECT_EQ(LookupInstrumentModel(link.settings.versionText, &record), 1) << c.model;
    EXPECT_EQ(record.modelIndex, c.row) << c.model;
    EXPECT_EQ(record.version, c.version) << c.model;
    EXPECT_EQ(record.supported, 1) << c.model;
    if (record.serviceLogin != 0) {
      CommandAnswer<32> answer;
      EXPECT_GT(Ask(&link, "login *4827\r", '>', 1000, &answer), 0);
      EXPECT_NE(std::strstr(answer.text, "OK"), nullptr) << c.model;
    }
    DisconnectDevice(&link);
  }

  // The older Tz3: "get -ver" is an error, its identity comes from "show".
  ServedInstrument served(MakeInstrument("Tz3", {}, SimMode::kApp, QuickTiming()));
  Solum_Protocol link(nullptr);
  ASSERT_EQ(Connect(&link, served.Path()), 1);
  EXPECT_EQ(link.settings.model, kLoggerTz3);
  EXPECT_EQ(link.settings.newFirmware, 0);
  EXPECT_EQ(ParseShowCommand(&link, nullptr), 1);
  EXPECT_EQ(link.settings.version, 152);
  EXPECT_STREQ(link.settings.deviceName, "OLDTZ3");
  InstrumentModel record{};
  EXPECT_EQ(LookupInstrumentModel(link.settings.versionText, &record), kNotUnderstood)
      << "the listing's version is no identification line: the updater cannot update it";
  DisconnectDevice(&link);
}

// Which layer meets a fault, and the code it gives.
enum class Step {
  kConnect,       // ConnectDevice
  kCommand,       // DeviceCommand after a good connect
  kSaveSettings,  // DeviceSettings reading what the update saves
  kEraseData,     // EraseData, once the name is known
  kLoadFirmware,  // BSLConnect, BSLEraseFlash, BSLSendFirmware, BSLSendVectors
};

struct FaultCase {
  const char* name;
  std::vector<const char*> faults;
  SimMode mode;
  int battery;
  Step step;
  const char* command;  // for kCommand, with the timeout its caller gives it
  uint32_t timeoutMs;
  int code;            // negative: the code expected; 1: success
  const char* answer;  // for a successful kCommand: the answer expected
};

class EngineFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EngineFaultTest, GivesTheCodeOfTheLayerThatMeetsIt) {
  const FaultCase& c = GetParam();
  auto instrument = MakeInstrument("Tz3k", Faults(c.faults), c.mode, QuickTiming(), c.battery);
  ServedInstrument served(std::move(instrument));
  ASSERT_TRUE(served.Ok());
  Solum_Protocol link(nullptr);
  switch (c.step) {
    case Step::kConnect:
      EXPECT_EQ(Connect(&link, served.Path()), c.code);
      break;
    case Step::kCommand: {
      ASSERT_EQ(Connect(&link, served.Path()), 1);
      CommandAnswer<32> answer;
      const int r = Ask(&link, c.command, '>', c.timeoutMs, &answer);
      if (c.code < 0) {
        EXPECT_EQ(r, c.code);
      } else {
        EXPECT_GT(r, 0);
        EXPECT_STREQ(answer.text, c.answer);
      }
      break;
    }
    case Step::kSaveSettings: {
      ASSERT_EQ(Connect(&link, served.Path()), 1);
      LoggerSettings saved{};
      uint32_t mask = kTz3kSelection;
      EXPECT_EQ(DeviceSettings(&link, &saved, &mask, kReadFromLogger), c.code);
      break;
    }
    case Step::kEraseData: {
      ASSERT_EQ(Connect(&link, served.Path()), 1);
      LoggerSettings saved{};
      uint32_t mask = kSettingName;
      ASSERT_EQ(DeviceSettings(&link, &saved, &mask, kReadFromLogger), 1);
      EXPECT_EQ(EraseData(&link), c.code);
      break;
    }
    case Step::kLoadFirmware: {
      VoroBSLHost host(nullptr);
      EXPECT_EQ(LoadFirmware(&host, served.Path()), c.code);
      break;
    }
  }
}

std::vector<FaultCase> FaultCases() {
  using enum Step;
  const SimMode app = SimMode::kApp;
  return {
      {"Silence", {"silence"}, app, 85, kConnect, "", 0, kNotListening, ""},
      {"Echo", {"echo"}, app, 85, kConnect, "", 0, kEchoedCommand, ""},
      {"WaitingBootloader", {}, SimMode::kBootloader, 85, kConnect, "", 0, kBootloaderWaiting, ""},
      {"ActiveBootloader",
       {},
       SimMode::kActiveBootloader,
       85,
       kConnect,
       "",
       0,
       kBootloaderActive,
       ""},
      {"ErrorAnswer", {"error=post"}, app, 85, kCommand, "post -init\r", 6000, kErrorAnswer, ""},
      {"SettingsReadFails", {"settings-fail"}, app, 85, kSaveSettings, "", 0, kNoAnswer, ""},
      {"Uninitialized", {"uninitialized"}, app, 85, kSaveSettings, "", 0, kEmptyName, ""},
      {"DataFlash", {"dataflash"}, app, 85, kEraseData, "", 0, kDataFlashFail, ""},
      {"BatteryLow", {}, app, 9, kCommand, "get -batt\r", 1000, 1, "\r9\r>"},
      {"NoBootloader", {"no-bootloader"}, app, 85, kLoadFirmware, "", 0, kNoBootloader, ""},
      {"BootRefused", {"error=boot"}, app, 85, kLoadFirmware, "", 0, kBootloaderUnexpected, ""},
      {"DropWhileErasing", {"drop=erase"}, app, 85, kLoadFirmware, "", 0, kNoAnswer, ""},
      {"DropWhileProgramming", {"drop=130"}, app, 85, kLoadFirmware, "", 0, kNoAnswer, ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Faults, EngineFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(EngineOverPtyTest, CompleteSessionWithTheProgramLeavesTheImageInFlash) {
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  SimProcess sim({"--model", "Tz3k", "--state-file", state, "--fault", "corrupt=7", "--trace"});
  const std::string port = sim.FirstLine();
  {
    Solum_Protocol link(nullptr);
    ASSERT_EQ(Connect(&link, port), 1);
    EXPECT_STREQ(link.settings.versionText, "TZ3K 2.03");
    DisconnectDevice(&link);
  }
  VoroBSLHost host(nullptr);
  ASSERT_EQ(host.constructorError, 0);
  ASSERT_EQ(LoadFirmware(&host, port), 1);
  const NewFirmware found = CheckNewFirmware(port);
  EXPECT_EQ(found.connect, 1);
  EXPECT_EQ(found.identification, "TZ3K 2.04");
  EXPECT_EQ(found.selfCheck, "\rCode Good!\r>");
  ASSERT_EQ(sim.Stop(), 0);
  EXPECT_NE(sim.Errors().find("write frame damaged on the line"), std::string::npos)
      << "the damaged frame was sent again";
  ExpectFlash(FlashInStateFile(state), ExpectedFlash(host));
}

TEST(EngineOverPtyTest, InterruptedUpdateIsFinishedByASecondRun) {
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  VoroBSLHost host(nullptr);
  {
    SimProcess sim({"--model", "Tz3k", "--state-file", state, "--fault", "drop=program"});
    const std::string port = sim.FirstLine();
    EXPECT_EQ(LoadFirmware(&host, port), kNoAnswer) << "the cable is pulled while programming";
    ASSERT_EQ(sim.Stop(), 0);
  }
  SimProcess sim({"--model", "Tz3k", "--state-file", state});
  const std::string port = sim.FirstLine();
  Solum_Protocol link(nullptr);
  EXPECT_EQ(Connect(&link, port), kBootloaderActive);
  ASSERT_EQ(LoadFirmware(&host, port), 1);
  const NewFirmware found = CheckNewFirmware(port);
  EXPECT_EQ(found.identification, "TZ3K 2.04");
  EXPECT_EQ(found.selfCheck, "\rCode Good!\r>");
  ASSERT_EQ(sim.Stop(), 0);
  ExpectFlash(FlashInStateFile(state), ExpectedFlash(host));
}

// In-process under a virtual clock: a whole update with 9600-baud timing,
// interrupted after 100 frames and finished after the port was opened again.
TEST(EngineInProcessTest, InterruptedUpdateAtWireSpeedRunsInVirtualTime) {
  vorobsl::testing::ScopedVirtualClock clock;
  auto instrument = MakeInstrument("Tz3k", Faults({"drop=100"}), SimMode::kApp, WireTiming());
  ScopedSimLine line(instrument.get(), "ttyS3");
  VoroBSLHost host(nullptr);
  const uint32_t start = clock->Milliseconds();
  EXPECT_EQ(LoadFirmware(&host, "ttyS3"), kNoAnswer);
  {
    Solum_Protocol link(nullptr);
    EXPECT_EQ(Connect(&link, "ttyS3"), kBootloaderActive);
  }
  ASSERT_EQ(LoadFirmware(&host, "ttyS3"), 1);
  const NewFirmware found = CheckNewFirmware("ttyS3");
  EXPECT_EQ(found.identification, "TZ3K 2.04");
  EXPECT_EQ(found.selfCheck, "\rCode Good!\r>");
  ExpectFlash(instrument->State().flash, ExpectedFlash(host));
  // 20 KiB of image text and 238 erase frames at 9600 baud take their time.
  EXPECT_GT(clock->Milliseconds() - start, 30000u);
}

// The update's logger steps, in-process: what the updater saves of each
// logger reads back the same after new firmware reset it to its defaults, and
// the clock and the data erase that follow work.
TEST(EngineInProcessTest, LoggerSettingsSurviveAnUpdate) {
  struct Case {
    const char* model;
    uint32_t selection;  // what the update saves of the model
    int readResult;
    const char* newFirmware;
    int clockResult;
  };
  const Case cases[] = {
      // A Tz3k has no build number command: the save is partial.
      {"Tz3k", kTz3kSelection, kPartlyDone, "TZ3K 2.04", 1},
      {"Tz30", 0x0E001E7F, 1, "TZ30 1.14", 1},
      // A Relaymaster's clock is not set by the updater: it lacks the command.
      {"Relaymaster", 0x08000D07, 1, "VS 1.11", kNotSupported},
  };
  for (const Case& c : cases) {
    vorobsl::testing::ScopedVirtualClock clock;
    auto instrument = MakeInstrument(c.model);
    ScopedSimLine line(instrument.get(), "ttyS4");
    Solum_Protocol link(nullptr);
    ASSERT_EQ(Connect(&link, "ttyS4"), 1) << c.model;
    LoggerSettings saved{};
    uint32_t mask = c.selection;
    EXPECT_EQ(DeviceSettings(&link, &saved, &mask, kReadFromLogger), c.readResult) << c.model;
    EXPECT_EQ(mask & c.selection, saved.validMask & c.selection);
    EXPECT_STREQ(saved.deviceName, InitialSettings(*FindSimModel(c.model)).at("i").c_str());
    DisconnectDevice(&link);

    const HostFirmware firmware(MakeTestImage(c.newFirmware, 0x4000, 0x800));
    VoroBSLHost host(nullptr, firmware.Firmware());
    ASSERT_EQ(LoadFirmware(&host, "ttyS4"), 1) << c.model;
    HostWait(InstrumentModelAt(FindSimModel(c.model)->row).restartDelayMs);
    ASSERT_EQ(Connect(&link, "ttyS4"), 1) << c.model;
    EXPECT_STREQ(link.settings.versionText, c.newFirmware);
    char name[9] = {};
    EXPECT_EQ(NameCommand(&link, name, kReadFromLogger), kEmptyName) << "defaults: no name";

    uint32_t restore = saved.validMask;
    EXPECT_EQ(DeviceSettings(&link, &saved, &restore, kWriteToLogger), 1) << c.model;
    LoggerSettings again{};
    mask = c.selection;
    EXPECT_EQ(DeviceSettings(&link, &again, &mask, kReadFromLogger), c.readResult) << c.model;
    EXPECT_EQ(mask, saved.validMask) << c.model;
    EXPECT_STREQ(again.deviceName, saved.deviceName);
    EXPECT_STREQ(again.serialNumber, saved.serialNumber);
    EXPECT_STREQ(again.buildInfo, saved.buildInfo);
    EXPECT_STREQ(again.radioVersion, saved.radioVersion);
    EXPECT_EQ(again.measureInterval, saved.measureInterval);
    EXPECT_EQ(again.padcHz, saved.padcHz);
    EXPECT_EQ(std::memcmp(again.ports, saved.ports, sizeof saved.ports), 0);
    EXPECT_EQ(again.radioMode, saved.radioMode);
    EXPECT_EQ(again.radioChannel, saved.radioChannel);
    EXPECT_EQ(again.radioSubChannel, saved.radioSubChannel);
    EXPECT_EQ(again.dataParameter, saved.dataParameter);
    EXPECT_EQ(std::memcmp(again.adc30First, saved.adc30First, 5), 0);
    EXPECT_EQ(std::memcmp(again.adc30Second, saved.adc30Second, 5), 0);
    EXPECT_EQ(std::memcmp(again.adc15First, saved.adc15First, 5), 0);
    EXPECT_EQ(std::memcmp(again.adc15Second, saved.adc15Second, 5), 0);

    int32_t seconds = 0;
    EXPECT_EQ(DeviceTime(&link, &seconds, 1), c.clockResult) << c.model;
    if (c.clockResult == 1) {
      EXPECT_TRUE(instrument->State().settings.at("d").starts_with("2026-")) << "the host's date";
    }
    EXPECT_EQ(EraseData(&link), 1) << c.model;
    EXPECT_EQ(instrument->State().records, 0u);
    DisconnectDevice(&link);
  }
}

}  // namespace
}  // namespace vorobsl::sim
