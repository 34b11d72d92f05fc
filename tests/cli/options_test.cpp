#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorobsl::cli {
namespace {

bool Parse(std::vector<const char*> words, Options* options, std::string* error) {
  words.insert(words.begin(), "vorobsl");
  return ParseOptions(static_cast<int>(words.size()), words.data(), options, error);
}

TEST(OptionsTest, AcceptsTheCommandsAndTheirOptions) {
  Options o;
  std::string error;
  ASSERT_TRUE(
      Parse({"update", "--port", "ttyUSB0", "--factory", "--firmware", "f.txt", "--new-serial",
             "SN-0042", "--dont-erase-data", "--yes", "--data-dir", "/d", "--verbose"},
            &o, &error))
      << error;
  EXPECT_EQ(o.command, Command::kUpdate);
  EXPECT_EQ(o.port, "ttyUSB0");
  EXPECT_EQ(o.firmware, "f.txt");
  EXPECT_TRUE(o.factory && o.dontEraseData && o.yes && o.verbose);
  EXPECT_FALSE(o.rep);
  EXPECT_EQ(o.newSerial, "SN-0042");
  EXPECT_EQ(o.dataDir, "/d");

  ASSERT_TRUE(Parse({"ports", "--all"}, &o, &error));
  EXPECT_EQ(o.command, Command::kPorts);
  EXPECT_TRUE(o.all);
  ASSERT_TRUE(Parse({"image", "firmware/Tz3k-2-04.txt"}, &o, &error));
  EXPECT_EQ(o.imageFile, "firmware/Tz3k-2-04.txt");
  ASSERT_TRUE(Parse({"info", "--port", "/dev/pts/3"}, &o, &error));
  EXPECT_EQ(o.port, "/dev/pts/3");
  ASSERT_TRUE(Parse({"update", "--help"}, &o, &error));
  EXPECT_TRUE(o.help);
  ASSERT_TRUE(Parse({"--help"}, &o, &error));
  EXPECT_EQ(o.command, Command::kNone);
}

TEST(OptionsTest, RefusesWhatTheWindowWouldNotAllow) {
  struct Case {
    std::vector<const char*> words;
    const char* why;
  };
  const Case cases[] = {
      {{}, "a command is needed"},
      {{"flash"}, "unknown command \"flash\""},
      {{"update"}, "update needs --port PORT"},
      {{"update", "--port"}, "--port needs a value"},
      {{"update", "--port", "p", "--firmware", "f.txt"}, "--firmware needs --rep or --factory"},
      {{"update", "--port", "p", "--rep", "--new-serial", "1"}, "--new-serial needs --factory"},
      {{"update", "--port", "p", "--rep", "--dont-erase-data"},
       "--dont-erase-data needs --factory"},
      {{"update", "--port", "p", "--rep", "--factory"}, "--rep and --factory exclude each other"},
      // Serial numbers the instrument would refuse, after its old one was gone.
      {{"update", "--port", "p", "--factory", "--new-serial", "0123456789ABCDEF"},
       "--new-serial: a serial number holds 1 to 15 printable ASCII characters"},
      {{"update", "--port", "p", "--factory", "--new-serial", "12\r34"},
       "--new-serial: a serial number holds"},
      {{"update", "--port", "p", "--factory", "--new-serial", "SN-\xC3\xA9"},
       "--new-serial: a serial number holds"},
      {{"update", "--port", "p", "--factory", "--new-serial", " SN"},
       "--new-serial: a serial number holds"},
      {{"update", "--port", "p", "--factory", "--new-serial", ""}, "--new-serial needs a value"},
      {{"ports", "--port", "p"}, "unknown option \"--port\""},
      {{"info"}, "info needs --port PORT"},
      {{"image", "a.txt", "b.txt"}, "unknown option \"b.txt\""},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.words, &o, &error)) << c.why;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vorobsl::cli
