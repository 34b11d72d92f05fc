// The vorobsl program itself updating vorobsl-sim over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "firmware/builtin_firmware.h"
#include "sim/state_file.h"
#include "tests/support/child_process.h"
#include "tests/support/image_memory.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::ChildProcess;
using testing::TempDir;

// The simulator prints the pseudo-terminal it serves as its first line, so the updater can be
// pointed at it. The state file holds the simulated flash and settings, and it is read back after
// both programs end.
TEST(UpdateEndToEndTest, UpdatesASimulatedTz3kOverAPseudoTerminal) {
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  ChildProcess simulator(VOROBSL_SIM_PROGRAM, {"--model", "Tz3k", "--state-file", state});
  const std::string port = simulator.FirstLine();
  // rfind with position 0 can only match at the very start, so this checks that the line begins
  // with /dev/pts/ without searching the rest.
  ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;

  // --yes answers the erase warning so the run needs no input, and --verbose makes each step print
  // the lines the regex below expects.
  ChildProcess updater(VOROBSL_PROGRAM, {"update", "--port", port, "--yes", "--data-dir",
                                         dir.File("data"), "--verbose"});
  // The updater is waited for first and the simulator is stopped after it; the state file is read
  // only once both have ended.
  const int status = updater.Wait();
  simulator.Stop();

  EXPECT_EQ(status, 0) << updater.Err();
  EXPECT_EQ(updater.Err(), "");
  // regex_match must cover the whole of standard output, so an extra or missing line fails. The
  // warning text is matched exactly as the updater prints it, spelling included, and only the
  // seconds count may vary.
  const std::regex expected(
      "Data Erase Warning: WARNING: The Tz3k Firmware Updater will erase all measurment data\n"
      " stored in your Tz3k\\.\n\n Please download any data you want to save before continuing\\.\n"
      "Connecting to Tz3k\\.\\.\\.\n"
      "Checking battery power\\.\\.\\.\n"
      "Saving settings for this Tz3k\\.\\.\\.\n"
      "Starting the firmware loader\\.\\.\\.\n"
      "Erasing firmware memory\\.\\.\\.\n"
      "Uploading new firmware code\\.\\.\\.\n"
      "Restarting the Tz3k, please wait\\.\\.\\.\n"
      "Checking new firmware\\.\\.\\.\n"
      "Restoring settings\\.\\.\\.\n"
      "Successfully updated firmware in [0-9]+ seconds\\.\n");
  EXPECT_TRUE(std::regex_match(updater.Out(), expected)) << updater.Out();
  // After a full success the saved settings file is removed; SettingsNotAllRestoredExitWithThree
  // shows it kept when restoring falls short.
  EXPECT_FALSE(std::filesystem::exists(dir.File("data/Tz3k.settings.txt")));
  EXPECT_NE(testing::ReadFileBytes(dir.File("data/frmMain.errors.txt"))
                .find("VoroBSL Host: Finished updating device in "),
            std::string::npos);

  sim::InstrumentState after;
  std::string error;
  ASSERT_TRUE(sim::LoadStateFile(state, &after, &error)) << error;
  // Every address the image text fills is compared with the simulated flash, so a single wrong
  // byte raises the count above zero.
  const std::string text(kBuiltinFirmware.text, kBuiltinFirmware.textLength);
  int differences = 0;
  for (const auto& [address, byte] : testing::ImageTextMemory(text)) {
    if (after.flash.At(address) != byte) ++differences;
  }
  EXPECT_EQ(differences, 0);
  // The word at 0xFFFE must be 0xCC00, the address where the image text begins with @CC00.
  EXPECT_EQ(after.flash.Word(0xFFFE), 0xCC00);
  // These settings are present after the flash was erased and rewritten, so they were saved before
  // the erase and restored after it.
  EXPECT_EQ(after.settings.at("i"), "FIELD01");
  EXPECT_EQ(after.settings.at("sn"), "TK-040117");
  EXPECT_EQ(after.settings.at("ports"), "1 3 5 7 9");
  EXPECT_NE(after.settings.at("d"), "2000-1-1");  // new firmware's date until the clock is set
}

// --rep takes the place of --yes. The model check fails first, so the wrong-device message and
// code -121 go to standard error, the exit status is 1, and standard output ends after the
// connecting line.
TEST(UpdateEndToEndTest, AFailedUpdateEndsWithItsCodeAndStatusOne) {
  TempDir dir;
  ChildProcess simulator(VOROBSL_SIM_PROGRAM, {"--model", "Tz30"});
  const std::string port = simulator.FirstLine();
  ChildProcess updater(VOROBSL_PROGRAM,
                       {"update", "--port", port, "--rep", "--data-dir", dir.File("data")});
  EXPECT_EQ(updater.Wait(), 1);
  EXPECT_EQ(updater.Err(),
            "Wrong Device: The Tz3k Firmware Updater expected to find a Tz3k;\n"
            "however, it found a Tz30.\n\nThis updater can not update a Tz30.\n"
            "Update failed (error -121)\n");
  EXPECT_EQ(updater.Out(), "Connecting to Tz3k...\n");
}

// --yes answers questions, but older firmware over newer is asked for by name.
TEST(UpdateEndToEndTest, NewerFirmwareIsKeptUnlessOlderIsAllowed) {
  // The same setup runs twice, once without and once with --allow-older. The simulator reports
  // firmware 2.05, while the built-in image is 2.04 (version 204).
  for (const bool allowed : {false, true}) {
    TempDir dir;
    const std::string state = dir.File("tz3k.state");
    ChildProcess simulator(VOROBSL_SIM_PROGRAM, {"--model", "Tz3k", "--firmware-version", "2.05",
                                                 "--state-file", state});
    const std::string port = simulator.FirstLine();
    std::vector<std::string> words = {"update", "--port",     port,
                                      "--yes",  "--data-dir", dir.File("data")};
    if (allowed) words.push_back("--allow-older");
    ChildProcess updater(VOROBSL_PROGRAM, words);
    const int status = updater.Wait();
    simulator.Stop();
    sim::InstrumentState after;
    std::string error;
    ASSERT_TRUE(sim::LoadStateFile(state, &after, &error)) << error;
    // With the flag, the image's start address lands at 0xFFFE. Without it, the run exits 1 with
    // code -40, and the simulated flash keeps its own word there.
    if (allowed) {
      EXPECT_EQ(status, 0) << updater.Err();
      EXPECT_EQ(after.flash.Word(0xFFFE), 0xCC00);  // the image's
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(updater.Err().find("Newer Firmware: The firmware in your Tz3k\nis newer"),
                std::string::npos)
          << updater.Err();
      EXPECT_NE(updater.Err().find("--allow-older loads the older firmware over it."),
                std::string::npos);
      EXPECT_NE(updater.Err().find("Update failed (error -40)"), std::string::npos);
      EXPECT_NE(after.flash.Word(0xFFFE), 0xCC00);  // its own, untouched
    }
  }
}

// Exit status 3 sets this partial success apart from failure (1) and usage errors (2). The
// settings file stays in the data folder instead of being removed as after a full success.
TEST(UpdateEndToEndTest, SettingsNotAllRestoredExitWithThree) {
  TempDir dir;
  // It acknowledges its measurement interval but keeps the new firmware's.
  ChildProcess simulator(VOROBSL_SIM_PROGRAM, {"--model", "Tz3k", "--fault", "forget=set -w"});
  const std::string port = simulator.FirstLine();
  ChildProcess updater(VOROBSL_PROGRAM,
                       {"update", "--port", port, "--yes", "--data-dir", dir.File("data")});
  EXPECT_EQ(updater.Wait(), 3) << updater.Err();
  EXPECT_NE(updater.Err().find("Updated, but the settings were not all restored"),
            std::string::npos)
      << updater.Err();
  EXPECT_TRUE(std::filesystem::exists(dir.File("data/Tz3k.settings.txt")));
}

// Ctrl-C, a request to end, a closed terminal and a closed pipe in the
// middle of the upload end nothing: the update finishes and the settings
// come back.
TEST(UpdateEndToEndTest, SignalsMidUpdateEndNothing) {
  // SIGINT and SIGTERM are each sent twice. SIGHUP is sent once, right after the updater's
  // standard output pipe is closed.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const bool hangUp = signal == SIGHUP;
    SCOPED_TRACE(hangUp ? "SIGHUP and a closed pipe" : "twice: " + std::to_string(signal));
    TempDir dir;
    const std::string state = dir.File("tz3k.state");
    ChildProcess simulator(VOROBSL_SIM_PROGRAM, {"--model", "Tz3k", "--state-file", state});
    const std::string port = simulator.FirstLine();
    ChildProcess updater(VOROBSL_PROGRAM,
                         {"update", "--port", port, "--yes", "--data-dir", dir.File("data")});
    // AwaitOut must see the upload line before any signal is sent, so every signal arrives while
    // the flash is being written, not before the update starts.
    ASSERT_TRUE(updater.AwaitOut("Uploading new firmware code...\n")) << updater.Out();
    if (hangUp) {
      updater.CloseOut();
      kill(updater.Pid(), SIGHUP);
    } else {
      kill(updater.Pid(), signal);
      kill(updater.Pid(), signal);
    }
    EXPECT_EQ(updater.Wait(), 0) << updater.Err();
    simulator.Stop();
    // Once the pipe is closed nothing more can be read from it, so the output is checked only for
    // the two signals sent twice.
    if (!hangUp) {
      const std::string& out = updater.Out();
      // The warning must appear exactly once: a second search starting just past the first hit has
      // to find nothing, so the repeated signal adds no second warning.
      const size_t first = out.find("Don't Quit Now!: ");
      EXPECT_NE(first, std::string::npos) << out;
      EXPECT_EQ(out.find("Don't Quit Now!: ", first + 1), std::string::npos);
      EXPECT_NE(out.find("Successfully updated firmware in "), std::string::npos);
    }
    // Whatever the signal was, the flash holds the image's start word and the serial number has
    // been restored.
    sim::InstrumentState after;
    std::string error;
    ASSERT_TRUE(sim::LoadStateFile(state, &after, &error)) << error;
    EXPECT_EQ(after.flash.Word(0xFFFE), 0xCC00);
    EXPECT_EQ(after.settings.at("sn"), "TK-040117");
  }
}

// No simulator is needed here: /dev/null opens, but the updater must reject it as a serial port,
// end with status 1 and quote the path in its message.
TEST(UpdateEndToEndTest, APathThatIsNoSerialPortIsSaidToBeNone) {
  TempDir dir;
  ChildProcess updater(VOROBSL_PROGRAM,
                       {"update", "--port", "/dev/null", "--yes", "--data-dir", dir.File("data")});
  EXPECT_EQ(updater.Wait(), 1);
  EXPECT_NE(updater.Err().find("Comm Port \"/dev/null\" is not a usable serial port."),
            std::string::npos)
      << updater.Err();
}

// Three instruments side by side, one of another model: each port's lines are
// marked with it, the summary names every one, each update's journal entry is
// its own, and the status says not all were updated.
TEST(UpdateEndToEndTest, SeveralPortsAreUpdatedSideBySide) {
  TempDir dir;
  const std::vector<std::string> models = {"Tz3k", "Tz30", "Tz3k"};
  std::vector<std::unique_ptr<ChildProcess>> simulators;
  std::vector<std::string> arguments = {"update", "--yes", "--verbose", "--data-dir",
                                        dir.File("data")};
  std::vector<std::string> ports;
  // Each simulator gets its own serial SN-i and state file simi. Each port is added as one more
  // --port pair, so a single updater run covers all three.
  for (size_t i = 0; i < models.size(); ++i) {
    simulators.push_back(std::make_unique<ChildProcess>(
        VOROBSL_SIM_PROGRAM,
        std::vector<std::string>{"--model", models[i], "--serial", "SN-" + std::to_string(i),
                                 "--state-file", dir.File("sim" + std::to_string(i))}));
    ports.push_back(simulators.back()->FirstLine());
    arguments.insert(arguments.end(), {"--port", ports.back()});
  }
  ChildProcess updater(VOROBSL_PROGRAM, arguments);
  const int status = updater.Wait();
  for (auto& simulator : simulators)
    simulator->Stop();

  // The one Tz30 fails with -121, so the overall status is 1 even though both Tz3k updates
  // succeed.
  EXPECT_EQ(status, 1) << updater.Err();
  const std::string& out = updater.Out();
  for (size_t i = 0; i < ports.size(); ++i) {
    const std::string mark = "[" + ports[i] + "] ";
    EXPECT_NE(out.find(mark + "Connecting to Tz3k...\n"), std::string::npos) << out;
    const std::string ending = models[i] == "Tz3k" ? "Successfully updated firmware in "
                                                   : "This updater can not update a Tz30.";
    // The Tz30's ending is a wrong-device line on standard error, so both streams are searched
    // together.
    EXPECT_NE((out + updater.Err()).find(mark + ending), std::string::npos) << ports[i];
    // A summary row is the port, the model, the serial or a dash, a number, two spaces and the
    // outcome; for i = 1 the outcome must be failed (error -121), with its parentheses escaped for
    // the regex.
    const std::regex row(ports[i] + " +" + models[i] + " +(SN-" + std::to_string(i) +
                         "|-) +[0-9]+  " +
                         (models[i] == "Tz3k" ? "updated\n" : "failed \\(error -121\\)\n"));
    EXPECT_TRUE(std::regex_search(out, row)) << out;
  }
  // A line beginning with PORT, the summary's heading, must be present.
  EXPECT_NE(out.find("\nPORT "), std::string::npos);
  // One log for all, each line marked with its port.
  const std::string log = testing::ReadFileBytes(dir.File("data/frmMain.errors.txt"));
  // Only indices 0 and 2 are Tz3k instruments; the Tz30 at index 1 never reaches the finished
  // line.
  for (size_t i : {0u, 2u}) {
    EXPECT_NE(log.find("[" + ports[i] + "] VoroBSL Host: Finished updating device in "),
              std::string::npos)
        << log;
  }
  // Each Tz3k got the new firmware and its own settings back; none is left behind.
  for (size_t i : {0u, 2u}) {
    sim::InstrumentState after;
    std::string error;
    ASSERT_TRUE(sim::LoadStateFile(dir.File("sim" + std::to_string(i)), &after, &error)) << error;
    EXPECT_EQ(after.flash.Word(0xFFFE), 0xCC00);
    EXPECT_EQ(after.settings.at("i"), "FIELD01");
    EXPECT_EQ(after.settings.at("sn"), "SN-" + std::to_string(i));
  }
  // Both successful updates removed their settings files, and no settings file is left for the
  // Tz30 either.
  for (const auto& file : std::filesystem::directory_iterator(dir.File("data"))) {
    EXPECT_EQ(file.path().string().find(".settings.txt"), std::string::npos) << file.path();
  }
  // Two entries, each finished by its own update: none took the other for an earlier one.
  int entries = 0;
  // Each journal file must be marked finished and not superseded. The Tz30 leaves no entry, so
  // exactly two files are counted.
  for (const auto& file : std::filesystem::directory_iterator(dir.File("data/journal"))) {
    const std::string entry = testing::ReadFileBytes(file.path().string());
    EXPECT_NE(entry.find("\"finished\""), std::string::npos) << entry;
    EXPECT_EQ(entry.find("\"superseded\""), std::string::npos) << entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

// No simulator runs here: --new-serial without --factory is refused as a usage error, with status
// 2 and a single standard error line that points to the help.
TEST(UpdateEndToEndTest, UsageErrorsExitWithTwo) {
  ChildProcess updater(VOROBSL_PROGRAM, {"update", "--port", "ttyUSB0", "--new-serial", "X"});
  EXPECT_EQ(updater.Wait(), 2);
  EXPECT_EQ(updater.Err(),
            "vorobsl: --new-serial requires --factory (see vorobsl update --help)\n");
}

}  // namespace
}  // namespace vorobsl
