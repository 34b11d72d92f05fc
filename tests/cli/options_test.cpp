/*
 * Feeds word lists to ParseOptions and checks the Options it fills, the status it returns and what
 * it writes. An empty status means the command goes on; a value means the program ends with it. 0
 * is returned after --help or --version, which print on stdout, and a usage error is a one-line
 * message on stderr prefixed "vorobsl: ". The tests cover each command's options, repeated and
 * conflicting options, values that are themselves option names, serial-number rules and one port
 * given under two names.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/station/port_watch.h"
#include "model/instrument_model.h"
#include "tests/support/port_names.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::cli {
namespace {

struct Parsed {
  std::optional<int> status;
  Options options;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<const char*> words) {
  // The program name is put in front as argv[0]. The vector stays alive while ParseOptions reads
  // data().
  words.insert(words.begin(), "vorobsl");
  Parsed parsed;
  std::ostringstream out;
  std::ostringstream err;
  parsed.status =
      ParseOptions(static_cast<int>(words.size()), words.data(), &parsed.options, out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(OptionsTest, AcceptsTheCommandsAndTheirOptions) {
  // Every update option is given in one call. --rep stays false because it was not given.
  Parsed p =
      Parse({"update", "--port", "ttyUSB0", "--factory", "--firmware", "f.txt", "--new-serial",
             "SN-0042", "--dont-erase-data", "--yes", "--data-dir", "/d", "--verbose", "--json"});
  ASSERT_FALSE(p.status) << p.err;
  const Options& o = p.options;
  EXPECT_EQ(o.command, Command::kUpdate);
  EXPECT_EQ(o.port, "ttyUSB0");
  EXPECT_EQ(o.firmware, "f.txt");
  EXPECT_TRUE(o.factory && o.dontEraseData && o.yes && o.verbose && o.json);
  EXPECT_FALSE(o.rep);
  EXPECT_EQ(o.newSerial, "SN-0042");
  EXPECT_EQ(o.dataDir, "/d");

  // The --port=value spelling is accepted as well as a separate value.
  p = Parse({"update", "--port=p", "--recover-serial", "TK-1"});
  ASSERT_FALSE(p.status) << p.err;
  EXPECT_EQ(p.options.recoverSerial, "TK-1");
  // --port given twice with different names collects both, in order, into ports.
  p = Parse({"update", "--port", "a", "--port=b", "--yes", "--json"});
  ASSERT_FALSE(p.status) << p.err;
  EXPECT_EQ(p.options.ports, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(p.options.json);
  p = Parse({"ports", "--all"});
  ASSERT_FALSE(p.status);
  EXPECT_EQ(p.options.command, Command::kPorts);
  EXPECT_TRUE(p.options.all);
  p = Parse({"image", "firmware/Tz3k-2-04.txt", "--json"});
  ASSERT_FALSE(p.status);
  EXPECT_EQ(p.options.imageFile, "firmware/Tz3k-2-04.txt");
  p = Parse({"info", "--port", "/dev/pts/3"});
  ASSERT_FALSE(p.status);
  EXPECT_EQ(p.options.port, "/dev/pts/3");

  // --models can be repeated and takes comma lists. The models are appended in the order given,
  // whatever the case of the name.
  p = Parse({"station", "--models", "tz3k,Hygrometer L", "--models", "TZ30", "--force", "--yes",
             "--report", "r.jsonl", "--exit-after", "3", "--rep", "--firmware", "f.txt",
             "--data-dir", "/d", "--max-at-once", "4", "--allow-older"});
  ASSERT_FALSE(p.status) << p.err;
  EXPECT_EQ(p.options.command, Command::kStation);
  // By name or identification code, in any case.
  EXPECT_EQ(p.options.models, (std::vector<int>{kModelTz3k, kModelHygrometerL, kModelTz30}));
  EXPECT_TRUE(p.options.force && p.options.yes && p.options.rep);
  EXPECT_EQ(p.options.report, "r.jsonl");
  EXPECT_EQ(p.options.exitAfter, 3);
  EXPECT_EQ(p.options.atOnce, 4);
  EXPECT_TRUE(p.options.allowOlder);
  EXPECT_EQ(p.options.firmware, "f.txt");
  // A folder of port links to watch is Linux's; Windows has none to offer.
  const testing::TempDir watched;
  const std::string folder = watched.Path().string();
  p = Parse({"station", "--watch", folder.c_str()});
  // Where SystemWatchHelp returns null, --watch is refused with status 2.
  if (SystemWatchHelp() != nullptr) {
    ASSERT_FALSE(p.status) << p.err;
    EXPECT_EQ(p.options.watch, folder);
  } else {
    EXPECT_EQ(p.status, 2);
  }
  // The --since date becomes the number held in options.since. An impossible date is refused
  // further down.
  p = Parse({"history", "--serial", "TK-1", "--since", "2026-12-13", "--csv", "--data-dir", "d"});
  ASSERT_FALSE(p.status) << p.err;
  EXPECT_EQ(p.options.command, Command::kHistory);
  EXPECT_EQ(p.options.serial, "TK-1");
  EXPECT_EQ(p.options.since, 1797120000);
  EXPECT_TRUE(p.options.csv);
}

// --help and --version answer on stdout, everywhere, and end the program.
TEST(OptionsTest, HelpAndVersionOnEveryCommand) {
  // The bare --help and each command's --help all print usage on stdout with nothing on stderr.
  const std::vector<std::vector<const char*>> cases = {
      {"--help"},          {"update", "--help"},  {"ports", "--help"},  {"info", "--help"},
      {"image", "--help"}, {"station", "--help"}, {"history", "--help"}};
  for (const auto& words : cases) {
    const Parsed p = Parse(words);
    EXPECT_EQ(p.status, 0) << words[0];
    EXPECT_NE(p.out.find("Usage:"), std::string::npos) << p.out;
    EXPECT_EQ(p.err, "");
  }
  // The update help also covers --recover-serial and how a run with several ports is summed up.
  EXPECT_NE(Parse({"update", "--help"}).out.find("--recover-serial"), std::string::npos);
  EXPECT_NE(Parse({"update", "--help"}).out.find("3 updated but"), std::string::npos);
  for (const char* command : {"update", "station", "history", "ports", "info", "image"}) {
    const Parsed p = Parse({command, "--version"});
    EXPECT_EQ(p.status, 0) << command;
    // VOROBSL_VERSION is joined to the literal at compile time, so the output is "vorobsl"
    // followed by that version.
    EXPECT_EQ(p.out, "vorobsl " VOROBSL_VERSION "\n");
  }
  EXPECT_EQ(Parse({"--version"}).out, "vorobsl " VOROBSL_VERSION "\n");
}

TEST(OptionsTest, RefusesMistakesWithAReason) {
  struct Case {
    std::vector<const char*> words;
    const char* why;
  };
  // Each case gives a piece of the message, not the whole of it, so the wording can change around
  // the key phrase.
  const Case cases[] = {
      {{}, "A subcommand is required"},
      {{"flash"}, "unknown command \"flash\""},
      {{"update"}, "update needs --port PORT or --ports-file FILE"},
      // A missing value: the next option is never taken for it.
      {{"update", "--port"}, "--port"},
      {{"update", "--port", "p", "--firmware", "--rep"}, "needs a value, not the option --rep"},
      {{"update", "--port", "p", "--data-dir", "--verbose"}, "not the option --verbose"},
      {{"update", "--port", "p", "--port", "p"}, "port p is given twice"},
      {{"update", "--port", "p", "--data-dir", "a", "--data-dir", "b"},
       "--data-dir is given more than once"},
      {{"update", "--port", "p", "--yes", "--yes"}, "--yes is given more than once"},
      {{"ports", "--all", "--all"}, "--all is given more than once"},
      {{"update", "--port", "p", "--port", "q", "--factory", "--new-serial", "SN1"},
       "--new-serial names one instrument"},
      {{"update", "--ports-file", "/nonexistent"}, "cannot read /nonexistent"},
      {{"update", "--port", ""}, "an empty value"},
      {{"update", "--port", "p", "--bogus"}, "--bogus"},
      {{"update", "--port", "p", "--firmware", "f.txt"}, "--firmware needs --rep or --factory"},
      {{"update", "--port", "p", "--rep", "--new-serial", "1"}, "--new-serial requires --factory"},
      {{"update", "--port", "p", "--rep", "--dont-erase-data"},
       "--dont-erase-data requires --factory"},
      {{"update", "--port", "p", "--rep", "--factory"}, "excludes"},
      {{"update", "--port", "p", "--recover-serial", "A", "--settings", "f"}, "excludes"},
      // Serial numbers the instrument would refuse, after its old one was gone.
      {{"update", "--port", "p", "--factory", "--new-serial", "0123456789ABCDEF"},
       "a serial number holds 1 to 15 printable ASCII characters"},
      {{"update", "--port", "p", "--factory", "--new-serial", "12\r34"}, "a serial number holds"},
      {{"update", "--port", "p", "--factory", "--new-serial", "SN-\xC3\xA9"},
       "a serial number holds"},
      {{"update", "--port", "p", "--factory", "--new-serial", " SN"}, "a serial number holds"},
      {{"ports", "--port", "p"}, "--port"},
      {{"info"}, "--port is required"},
      {{"image", "a.txt", "b.txt"}, "b.txt"},
      {{"station", "--models", "Tz3k,Tz9"}, "unknown model \"Tz9\""},
      {{"station", "--models", ""}, "unknown model"},
      {{"station", "--exit-after", "0"}, "--exit-after"},
      {{"station", "--firmware", "f.txt"}, "--firmware needs --rep"},
      {{"station", "--port", "p"}, "--port"},
      {{"station", "--json"}, "--json"},
      {{"history", "--since", "2026-02-30"}, "\"2026-02-30\" is no date"},
      {{"history", "--json", "--csv"}, "excludes"},
  };
  // The option list is refused even when every value is the same, as with "--yes --yes" or "--port
  // p --port p".
  for (const Case& c : cases) {
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.status, kUsageError) << c.why;
    // Said on one line.
    EXPECT_EQ(p.err.rfind("vorobsl: ", 0), 0u) << p.err;
    // The only newline is the last character, so each refusal fits on one line. An empty err would
    // also fail the "vorobsl: " check above.
    EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << p.err;
    EXPECT_NE(p.err.find(c.why), std::string::npos) << p.err;
    // A refusal prints nothing on stdout.
    EXPECT_EQ(p.out, "");
  }
}

// Two spellings of one port are one instrument: two updates would fight over
// it. A folder given as the ports file is said to be one.
TEST(OptionsTest, RefusesOnePortByTwoNamesAndAFolderOfPorts) {
  testing::TempDir dir;
  // These are two paths that reach the same device.
  const auto [device, link] = testing::TwoNamesOfOnePort(dir.Path().string());
  const struct {
    std::vector<std::string> words;
    std::string why;
  } cases[] = {
      {{"update", "--port", device, "--port", link},
       "ports " + device + " and " + link + " are one port"},
      {{"update", "--ports-file", dir.Path().string()},
       "--ports-file: " + dir.Path().string() + " is a folder, not a file of ports"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> words;
    for (const std::string& w : c.words)
      words.push_back(w.c_str());
    const Parsed p = Parse(words);
    EXPECT_EQ(p.status, kUsageError);
    // These refusals end with a pointer to update's help.
    EXPECT_EQ(p.err, "vorobsl: " + c.why + " (see vorobsl update --help)\n");
  }
}

}  // namespace
}  // namespace vorobsl::cli
