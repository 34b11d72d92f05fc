/*
 * Tests RunHistory, which reads the update journal in a data directory and prints the recorded
 * updates as a table, as comma-separated values or as JSON. Each output is newest first and can be
 * filtered by serial number or start time. The fixture writes three journal entries through
 * UpdateJournal before each test: one finished, one left open mid-update, and one cancelled with a
 * name that needs quoting. History runs the command against that directory with the options a test
 * sets, and returns what it printed.
 */
#include "cli/history_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/shown_text.h"
#include "app/update_journal.h"
#include "host/result_codes.h"
#include "model/instrument_model.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::cli {
namespace {

class HistoryCommandTest : public ::testing::Test {
 protected:
  HistoryCommandTest() {
    // An update finished, one cut off by an unplugged cable, one of a
    // logger whose name needs quoting in a CSV file.
    Add("TK-1", "FIELD01", 1797120000, {"settings saved", "firmware checked", "finished"}, false,
        204, 0);
    Add("TK-2", "", 1797123600, {"settings saved", "erased", "stopped with error -21"}, true, 0,
        kNoAnswer);
    Add("TK-3", "North, \"B\"", 1797127200, {"settings saved", "cancelled"}, false, 0, kCancelled);
  }

  // The saved time is 2 s after the start, and each phase is stamped 10 s after the one before.
  // For TK-1 the phases fall at +12, +22 and +32, so its row shows 32 seconds. TK-3 has only two
  // phases and shows 22.
  void Add(const std::string& serial, const std::string& name, std::time_t started,
           const std::vector<std::string>& phases, bool open, uint32_t after, int error) {
    UpdateJournal journal(dir_.Path().string());
    JournalEntry e;
    e.modelIndex = kModelTz3k;
    e.model = "Tz3k";
    e.serial = serial;
    e.name = name;
    e.firmwareVersion = 203;
    e.imageVersion = 204;
    e.port = "/dev/serial/by-id/" + serial;
    e.startedAt = started;
    e.savedAt = started + 2;
    e.versionAfter = after;
    e.error = error;
    std::time_t at = started + 2;
    for (const std::string& phase : phases)
      e.phases.emplace_back(phase, at += 10);
    e.open = open;
    // Begin records every phase but the last. The last one is then written by Pass, which leaves
    // the entry open, or by Close, which ends it, as a live update would.
    e.phases.pop_back();
    ASSERT_EQ(journal.Begin(&e), 1);
    if (open) {
      ASSERT_EQ(journal.Pass(&e, phases.back(), at), 1);
    } else {
      ASSERT_EQ(journal.Close(&e, phases.back(), at), 1);
    }
    journal.LetGo(e);
  }

  // Only out_ is cleared between calls, so err_ collects everything written to it. The command
  // must return 0 even when nothing matches.
  std::string History(void (*choose)(Options*)) {
    Options options;
    options.dataDir = dir_.Path().string();
    choose(&options);
    out_.str("");
    EXPECT_EQ(RunHistory(options, out_, err_), 0);
    return out_.str();
  }

  testing::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(HistoryCommandTest, ATableNewestFirst) {
  // Version 203 shows as "2.03", while a versionAfter of 0 and an empty name both show as "-". The
  // entry left open counts as failed with its error code, like the cancelled one.
  EXPECT_EQ(
      History([](Options*) {}),
      "TIME                  PORT                    MODEL  SERIAL  NAME        BEFORE  AFTER  "
      "SECONDS  OUTCOME\n"
      "2026-12-13T02:00:00Z  /dev/serial/by-id/TK-3  Tz3k   TK-3    North, \"B\"  2.03    -      "
      "22       failed (error -40)\n"
      "2026-12-13T01:00:00Z  /dev/serial/by-id/TK-2  Tz3k   TK-2    -           2.03    -      "
      "32       failed (error -21)\n"
      "2026-12-13T00:00:00Z  /dev/serial/by-id/TK-1  Tz3k   TK-1    FIELD01     2.03    2.04   "
      "32       updated\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(HistoryCommandTest, CommaSeparatedValuesQuoteWhatNeedsIt) {
  // Rows end in CR LF. A field holding a comma or quote is enclosed in quotes, with inner quotes
  // doubled. Missing values, including the error code of a success, are empty fields, and the
  // outcome carries no error text.
  EXPECT_EQ(
      History([](Options* o) { o->csv = true; }),
      "time,port,model,serial,name,versionBefore,versionAfter,seconds,outcome,errorCode\r\n"
      "2026-12-13T02:00:00Z,/dev/serial/by-id/TK-3,Tz3k,TK-3,\"North, \"\"B\"\"\",2.03,,22,"
      "failed,-40\r\n"
      "2026-12-13T01:00:00Z,/dev/serial/by-id/TK-2,Tz3k,TK-2,,2.03,,32,failed,-21\r\n"
      "2026-12-13T00:00:00Z,/dev/serial/by-id/TK-1,Tz3k,TK-1,FIELD01,2.03,2.04,32,updated,\r\n");
}

TEST_F(HistoryCommandTest, OneSerialNumberSinceADateAsJson) {
  const nlohmann::json document = nlohmann::json::parse(History([](Options* o) {
    o->json = true;
    o->serial = "TK-1";
  }));
  ASSERT_EQ(document["updates"].size(), 1u);
  const nlohmann::json& update = document["updates"][0];
  EXPECT_EQ(update["serial"], "TK-1");
  EXPECT_EQ(update["outcome"], "updated");
  EXPECT_EQ(update["versionBefore"], 203);
  EXPECT_EQ(update["versionAfter"], 204);
  // A success has a null errorCode, not zero.
  EXPECT_EQ(update["errorCode"], nullptr);
  EXPECT_EQ(update["time"], "2026-12-13T00:00:00Z");

  // TK-2 started an hour before the since time, so it is left out.
  EXPECT_EQ(History([](Options* o) { o->since = 1797127200; }).find("TK-2"), std::string::npos);
  // With no match, the command reports the directory it searched instead of printing an empty
  // table.
  EXPECT_EQ(History([](Options* o) { o->serial = "TK-9"; }),
            "No recorded update matches in " + dir_.Path().string() + "\n");
}

// A logger named in Latin-1 and a serial number with a byte that is no text:
// every form shows them escaped, never as another character, and the serial
// number asked for is matched byte for byte.
TEST_F(HistoryCommandTest, AnInstrumentsBytesAreShownEscapedInEveryForm) {
  Add("TK-\xff", "caf\xe9", 1797130800, {"settings saved", "finished"}, false, 204, 0);
  struct Form {
    void (*choose)(Options*);
    const char* shown;  // its serial number and name
  };
  const Form forms[] = {
      {[](Options* o) { o->serial = "TK-\xff"; }, "TK-\\xFF  caf\\xE9"},
      {[](Options* o) {
         o->serial = "TK-\xff";
         o->csv = true;
       },
       "TK-\\xFF,caf\\xE9"},
  };
  for (const Form& form : forms) {
    const std::string shown = History(form.choose);
    // The output stays valid UTF-8 because bytes 0xFF and 0xE9 are printed as "\xFF" and "\xE9".
    EXPECT_TRUE(IsValidUtf8(shown)) << shown;
    EXPECT_NE(shown.find(form.shown), std::string::npos) << shown;
    // Only the entry whose raw serial bytes match is shown; the others are filtered out.
    EXPECT_EQ(shown.find("TK-1"), std::string::npos) << shown;
  }
  const nlohmann::json document = nlohmann::json::parse(History([](Options* o) {
    o->serial = "TK-\xff";
    o->json = true;
  }));
  ASSERT_EQ(document["updates"].size(), 1u);
  // JSON holds the same escaped text, backslash included, rather than decoding the byte as a
  // character.
  EXPECT_EQ(document["updates"][0]["name"], "caf\\xE9");
  EXPECT_EQ(document["updates"][0]["serial"], "TK-\\xFF");
}

}  // namespace
}  // namespace vorobsl::cli
