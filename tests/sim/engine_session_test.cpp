// The simulator driven through the engine's own layers: the instrument layer
// identifies every model, the bootloader host programs the built-in image,
// each fault gives the code of the layer that meets it, and whole updates keep
// every model's settings. Over real pseudo-terminals (real time), and
// in-process under a virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bootloader/bsl_operations.h"
#include "bootloader/voro_bsl_host.h"
#include "host/result_codes.h"
#include "host/wait.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/connection.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/identification.h"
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

// Connects as the instrument layer does: 3 tries a command, a serial cable, 9600 baud.
int Connect(Solum_Protocol* link, const std::string& port) {
  LinkConfig config{};
  config.serialTries = 3;
  ConfigureLink(link, &config, 1);
  ConnectParams params{};
  params.portName = port;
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

NewFirmware CheckNewFirmware(EngineContext& context, const std::string& port) {
  HostWait(context.clock, kTz3kRestartDelayMs);
  NewFirmware found;
  Solum_Protocol link(SilentLog(), context);
  for (int attempt = 0; attempt < 3; ++attempt) {
    found.connect = Connect(&link, port);
    if (found.connect > 0) break;
    HostWait(context.clock, 1000);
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

// "TZ3K 2.03": what a model identifies with as it leaves the factory.
std::string InitialIdentification(const char* model) {
  const SimModel& found = *FindSimModel(model);
  return std::string(ModelCode(found)) + " " + found.version;
}

FlashMemory FlashInStateFile(const std::string& path) {
  InstrumentState state;
  std::string error;
  EXPECT_TRUE(LoadStateFile(path, &state, &error)) << error;
  return state.flash;
}

TEST(EngineOverPtyTest, EveryModelIsIdentifiedByTheInstrumentLayer) {
  EngineContext context;  // the system's clock and ports
  struct Case {
    const char* model;
    int modelIndex;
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
    SCOPED_TRACE(c.model);
    ServedInstrument served(MakeInstrument(c.model, {}, SimMode::kApp, QuickTiming()));
    Voro_protocol protocol(SilentLog(), context);
    InstrumentModel model{};
    // 1 also says that the models with a service login accepted it.
    ASSERT_EQ(protocol.VPConnect(served.Path().c_str(), 2, 3, &model), 1);
    EXPECT_EQ(model.modelIndex, c.modelIndex);
    EXPECT_EQ(model.version, c.version);
    EXPECT_EQ(model.supported, 1);
    protocol.VPDisconnect();
  }

  // The older Tz3: "get -ver" is an error, its identity comes from "show",
  // whose version is no identification line: the updater cannot update it.
  ServedInstrument served(MakeInstrument("Tz3", {}, SimMode::kApp, QuickTiming()));
  Solum_Protocol link(SilentLog(), context);
  ASSERT_EQ(Connect(&link, served.Path()), 1);
  EXPECT_EQ(link.settings.model, kLoggerTz3);
  EXPECT_EQ(link.settings.newFirmware, 0);
  EXPECT_EQ(ParseShowCommand(&link, nullptr), 1);
  EXPECT_EQ(link.settings.version, 152);
  EXPECT_STREQ(link.settings.deviceName, "OLDTZ3");
  DisconnectDevice(&link);
  Voro_protocol protocol(SilentLog(), context);
  InstrumentModel model{};
  EXPECT_EQ(protocol.VPConnect(served.Path().c_str(), 2, 3, &model), kFirmwareTooOld);
}

// Which layer meets a fault, and the code it gives.
enum class Step {
  kLogin,          // ConnectDevice: the logger command layer
  kConnect,        // VPConnect
  kBattery,        // VPCheckBattery after VPConnect
  kCheckFirmware,  // VPCheckFirmware after VPConnect
  kSaveSettings,   // VPSaveInfo after VPConnect
  kEraseData,      // VPEraseData after VPConnect and VPSaveInfo (which learns the name)
  kLoadFirmware,   // BSLConnect, BSLEraseFlash, BSLSendFirmware, BSLSendVectors
};

struct FaultCase {
  const char* name;
  std::vector<const char*> faults;
  SimMode mode;
  int battery;
  Step step;
  int code;
};

// CTest lists a case by its name rather than its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class EngineFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EngineFaultTest, GivesTheCodeOfTheLayerThatMeetsIt) {
  EngineContext context;  // the system's clock and ports
  const FaultCase& c = GetParam();
  ServedInstrument served(
      MakeInstrument("Tz3k", Faults(c.faults), c.mode, QuickTiming(), c.battery));
  ASSERT_TRUE(served.Ok());
  const char* port = served.Path().c_str();
  if (c.step == Step::kLogin) {
    Solum_Protocol link(SilentLog(), context);
    EXPECT_EQ(Connect(&link, port), c.code);
    return;
  }
  if (c.step == Step::kLoadFirmware) {
    VoroBSLHost host(SilentLog(), context);
    EXPECT_EQ(LoadFirmware(&host, port), c.code);
    return;
  }
  Voro_protocol protocol(SilentLog(), context);
  InstrumentModel model{};
  const int connected = protocol.VPConnect(port, 2, 3, &model);
  if (c.step == Step::kConnect) {
    EXPECT_EQ(connected, c.code);
    return;
  }
  ASSERT_EQ(connected, 1);
  TempDir dir;
  const std::string file = dir.File("settings.txt");
  int32_t percent = 0;
  switch (c.step) {
    case Step::kBattery:
      EXPECT_EQ(protocol.VPCheckBattery(&percent), c.code);
      EXPECT_EQ(percent, c.battery);
      break;
    case Step::kCheckFirmware:
      EXPECT_EQ(protocol.VPCheckFirmware(model.postInit), c.code);
      break;
    case Step::kSaveSettings:
      EXPECT_EQ(protocol.VPSaveInfo(file.c_str()), c.code);
      break;
    case Step::kEraseData:
      ASSERT_EQ(protocol.VPSaveInfo(file.c_str()), 1);
      EXPECT_EQ(protocol.VPEraseData(), c.code);
      break;
    default:
      break;
  }
  protocol.VPDisconnect();
}

std::vector<FaultCase> FaultCases() {
  using enum Step;
  const SimMode app = SimMode::kApp;
  return {
      {"Silence", {"silence"}, app, 85, kConnect, kNotListening},
      {"Echo", {"echo"}, app, 85, kLogin, kEchoedCommand},
      // VPConnect takes a device that echoes for one it cannot update.
      {"EchoConnect", {"echo"}, app, 85, kConnect, kFirmwareTooOld},
      {"WaitingBootloader", {}, SimMode::kBootloader, 85, kConnect, kBootloaderWaiting},
      {"ActiveBootloader", {}, SimMode::kActiveBootloader, 85, kConnect, kBootloaderActive},
      {"BatteryLow", {}, app, 9, kBattery, 1},  // the update stops below 10 percent
      {"ErrorAnswer", {"error=post"}, app, 85, kCheckFirmware, kErrorAnswer},
      {"SettingsReadFails", {"settings-fail"}, app, 85, kSaveSettings, kNoAnswer},
      {"Uninitialized", {"uninitialized"}, app, 85, kSaveSettings, kEmptyName},
      {"DataFlash", {"dataflash"}, app, 85, kEraseData, kDataFlashFail},
      {"NoBootloader", {"no-bootloader"}, app, 85, kLoadFirmware, kNoBootloader},
      {"BootRefused", {"error=boot"}, app, 85, kLoadFirmware, kBootloaderUnexpected},
      {"DropWhileErasing", {"drop=erase"}, app, 85, kLoadFirmware, kNoAnswer},
      {"DropWhileProgramming", {"drop=130"}, app, 85, kLoadFirmware, kNoAnswer},
  };
}

INSTANTIATE_TEST_SUITE_P(Faults, EngineFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(EngineOverPtyTest, DamagedFirmwareFailsTheSelfCheck) {
  EngineContext context;  // the system's clock and ports
  // Code that differs from what its identity block covers.
  InstrumentState state = MakeInstrumentState(*FindSimModel("Tz3k"), "2.03", SimMode::kApp, false);
  testing::TestImage image = MakeTestImage("TZ3K 2.04", 0x4000, 0x400);
  image.flash[0x4010] ^= 0x80;
  state.flash.Load(0x4000, image.flash.data() + 0x4000, 0x400);
  state.flash.Load(0xFE00, image.flash.data() + 0xFE00, kIdentityBlockSize);
  ServedInstrument served(
      std::make_unique<Instrument>(std::move(state), FaultSet{}, QuickTiming()));
  Voro_protocol protocol(SilentLog(), context);
  InstrumentModel model{};
  ASSERT_EQ(protocol.VPConnect(served.Path().c_str(), 2, 3, &model), 1);
  EXPECT_EQ(protocol.VPCheckFirmware(model.postInit), kNotSupported);
  protocol.VPDisconnect();
}

TEST(EngineOverPtyTest, CompleteSessionWithTheProgramLeavesTheImageInFlash) {
  EngineContext context;  // the system's clock and ports
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  SimProcess sim({"--model", "Tz3k", "--state-file", state, "--fault", "corrupt=7", "--trace"});
  const std::string port = sim.FirstLine();
  {
    Solum_Protocol link(SilentLog(), context);
    ASSERT_EQ(Connect(&link, port), 1);
    EXPECT_STREQ(link.settings.versionText, "TZ3K 2.03");
    DisconnectDevice(&link);
  }
  VoroBSLHost host(SilentLog(), context);
  ASSERT_EQ(host.constructorError, 0);
  ASSERT_EQ(LoadFirmware(&host, port), 1);
  const NewFirmware found = CheckNewFirmware(context, port);
  EXPECT_EQ(found.connect, 1);
  EXPECT_EQ(found.identification, "TZ3K 2.04");
  EXPECT_EQ(found.selfCheck, "\rCode Good!\r>");
  ASSERT_EQ(sim.Stop(), 0);
  EXPECT_NE(sim.Errors().find("write frame damaged on the line"), std::string::npos)
      << "the damaged frame was sent again";
  ExpectFlash(FlashInStateFile(state), ExpectedFlash(host));
}

TEST(EngineOverPtyTest, InterruptedUpdateIsFinishedByASecondRun) {
  EngineContext context;  // the system's clock and ports
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  VoroBSLHost host(SilentLog(), context);
  {
    SimProcess sim({"--model", "Tz3k", "--state-file", state, "--fault", "drop=program"});
    const std::string port = sim.FirstLine();
    EXPECT_EQ(LoadFirmware(&host, port), kNoAnswer) << "the cable is pulled while programming";
    ASSERT_EQ(sim.Stop(), 0);
  }
  SimProcess sim({"--model", "Tz3k", "--state-file", state});
  const std::string port = sim.FirstLine();
  Solum_Protocol link(SilentLog(), context);
  EXPECT_EQ(Connect(&link, port), kBootloaderActive);
  ASSERT_EQ(LoadFirmware(&host, port), 1);
  const NewFirmware found = CheckNewFirmware(context, port);
  EXPECT_EQ(found.identification, "TZ3K 2.04");
  EXPECT_EQ(found.selfCheck, "\rCode Good!\r>");
  ASSERT_EQ(sim.Stop(), 0);
  ExpectFlash(FlashInStateFile(state), ExpectedFlash(host));
}

// In-process under a virtual clock: a whole update with 9600-baud timing,
// interrupted after 100 frames and finished after the port was opened again.
TEST(EngineInProcessTest, InterruptedUpdateAtWireSpeedRunsInVirtualTime) {
  vorobsl::testing::VirtualClock clock;
  auto instrument = MakeInstrument("Tz3k", Faults({"drop=100"}), SimMode::kApp, WireTiming());
  SimLine line(instrument.get(), "ttyS3", clock);
  EngineContext context(line.Seams());
  VoroBSLHost host(SilentLog(), context);
  const uint32_t start = clock.Milliseconds();
  EXPECT_EQ(LoadFirmware(&host, "ttyS3"), kNoAnswer);
  {
    Solum_Protocol link(SilentLog(), context);
    EXPECT_EQ(Connect(&link, "ttyS3"), kBootloaderActive);
  }
  ASSERT_EQ(LoadFirmware(&host, "ttyS3"), 1);
  const NewFirmware found = CheckNewFirmware(context, "ttyS3");
  EXPECT_EQ(found.identification, "TZ3K 2.04");
  EXPECT_EQ(found.selfCheck, "\rCode Good!\r>");
  ExpectFlash(instrument->State().flash, ExpectedFlash(host));
  // 20 KiB of image text and 238 erase frames at 9600 baud take their time.
  EXPECT_GT(clock.Milliseconds() - start, 30000u);
}

// Whole updates of every model through the instrument layer, in-process and
// in the order the update sequence takes: connect, battery, save the settings,
// program new firmware, reconnect, self-check, restore, clock, data erase.
// Afterwards the instrument holds again every setting that was saved.
TEST(EngineInProcessTest, EveryModelIsUpdatedWithItsSettingsKept) {
  struct Case {
    const char* model;
    const char* newFirmware;        // the image's identification; null: an image without one
    std::vector<const char*> kept;  // settings saved and restored
  };
  const Case cases[] = {
      {"Tz3k", "TZ3K 2.04", {"i", "sn", "w", "padc", "ports"}},  // no build command on a Tz3k
      {"Tz30",
       "TZ30 1.14",
       {"i", "sn", "w", "padc", "ports", "r", "rch", "rsch", "adc30", "adc15", "build"}},
      {"Relaymaster", "VS 1.11", {"i", "sn", "data", "rch", "rsch", "build"}},
      {"Hygrometer L", "HYGRL 1.21", {"sn", "lang", "contr", "fvals", "uvals"}},
      {"TC3 Max", "TC 2.11", {"sn", "contr", "units", "adc"}},
      {"Stoma Gauge 40", "ST 1.41", {"sn", "contr", "fvals", "units"}},
      {"Isotherm VX", "ISVX 1.08", {"sn", "adccal", "wtcal", "p1offset", "auto"}},
      {"Hygrometer Mk 3B", "HM3 3.53", {"adccal", "config"}},
      {"Solum-TE", nullptr, {kSensorAddressKey, kSensorCalibrationKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    vorobsl::testing::VirtualClock clock;
    TempDir dir;
    const std::string file = dir.File("settings.txt");
    auto instrument = MakeInstrument(c.model);
    const SimSettings initial = instrument->State().settings;
    SimLine line(instrument.get(), "ttyS5", clock);
    EngineContext context(line.Seams());
    Voro_protocol protocol(SilentLog(), context);
    InstrumentModel model{};
    ASSERT_EQ(protocol.VPConnect("ttyS5", 2, 3, &model), 1);
    int32_t percent = 0;
    if (model.checkBattery != 0) {
      EXPECT_EQ(protocol.VPCheckBattery(&percent), 1);
      EXPECT_EQ(percent, 85);
    }
    ASSERT_EQ(protocol.VPSaveInfo(file.c_str()), 1);
    protocol.VPDisconnect();

    testing::TestImage image = MakeTestImage(c.newFirmware ? c.newFirmware : "", 0x4000, 0x800);
    if (c.newFirmware == nullptr) image.sections.pop_back();
    const HostFirmware firmware(image);
    VoroBSLHost host(SilentLog(), context, firmware.Firmware());
    ASSERT_EQ(LoadFirmware(&host, "ttyS5"), 1);
    HostWait(context.clock, model.restartDelayMs);

    InstrumentModel renewed{};
    ASSERT_EQ(protocol.VPConnect("ttyS5", 2, 3, &renewed), 1);
    EXPECT_EQ(std::string(renewed.versionLine),
              c.newFirmware ? c.newFirmware : InitialIdentification(c.model));
    EXPECT_EQ(protocol.VPCheckFirmware(renewed.postInit), 1);
    EXPECT_EQ(instrument->State().settings, DefaultSettings(*FindSimModel(c.model)))
        << "new firmware starts from the defaults";
    EXPECT_EQ(protocol.VPRestoreInfo(file.c_str(), nullptr), 1);
    if (renewed.setClock != 0) {
      EXPECT_GT(protocol.VPSetTime(), 0);
    }
    if (renewed.eraseData != 0) {
      EXPECT_EQ(protocol.VPEraseData(), 1);
      EXPECT_EQ(instrument->State().records, 0u);
    }
    protocol.VPDisconnect();
    for (const char* key : c.kept) {
      EXPECT_EQ(instrument->State().settings.at(key), initial.at(key)) << key;
    }
  }
}

}  // namespace
}  // namespace vorobsl::sim
