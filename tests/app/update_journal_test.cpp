#include "app/update_journal.h"
#include "model/instrument_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/disk_steps.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

TEST(UpdateJournalTest, EntriesKeepTheirFieldsAndOnlyOpenOnesAreOffered) {
  testing::TempDir dir;
  UpdateJournal journal(dir.Path().string());
  JournalEntry first;
  first.modelIndex = 2;
  first.model = "Tz3k";
  first.serial = "TK/1";  // no separator reaches the file name
  first.name = "FIELD01";
  first.firmwareVersion = 203;
  first.imageTitle = "Tz3k 2.04";
  first.imageModel = 2;
  first.imageVersion = 204;
  first.port = "/dev/ttyUSB0";
  first.settingsFile = "/d/history/x.settings.txt";
  first.savedAt = 1765600000;
  first.startedAt = 1765599990;
  first.versionAfter = 204;
  first.error = -21;
  ASSERT_EQ(journal.Begin(&first), 1);
  EXPECT_EQ(first.id, "Tz3k-TK_1-20251213T042640Z");
  ASSERT_EQ(journal.Pass(&first, kPhaseRestarted, 1765600060), 1);

  // The same instrument again within the second: an entry of its own, closed.
  JournalEntry second = first;
  second.phases.clear();
  ASSERT_EQ(journal.Begin(&second), 1);
  EXPECT_EQ(second.id, first.id + "-2");
  ASSERT_EQ(journal.Close(&second, "finished", 1765600100), 1);
  // A damaged entry is passed over.
  testing::WriteFileBytes(dir.File("journal/broken.json"), "{\"open\": tru");

  // Begun here, the entries are this program's running updates': no other
  // update finds or takes them until they are let go.
  EXPECT_TRUE(UpdateJournal(dir.Path().string()).OpenEntries().empty());
  EXPECT_FALSE(UpdateJournal(dir.File(".")).Take(first));
  journal.LetGo(first);
  journal.LetGo(second);

  const std::vector<JournalEntry> open = journal.OpenEntries();
  ASSERT_EQ(open.size(), 1u);
  const JournalEntry& e = open[0];
  EXPECT_EQ(e.id, first.id);
  EXPECT_EQ(e.serial, "TK/1");
  EXPECT_EQ(e.name, "FIELD01");
  EXPECT_EQ(e.firmwareVersion, 203u);
  EXPECT_EQ(e.imageVersion, 204u);
  EXPECT_EQ(e.port, "/dev/ttyUSB0");
  EXPECT_EQ(e.settingsFile, "/d/history/x.settings.txt");
  EXPECT_EQ(e.savedAt, 1765600000);
  EXPECT_EQ(e.startedAt, 1765599990);
  EXPECT_EQ(e.versionAfter, 204u);
  EXPECT_EQ(e.error, -21);
  EXPECT_TRUE(e.Passed(kPhaseRestarted));
  EXPECT_FALSE(e.Passed("finished"));
  EXPECT_EQ(UtcText(e.savedAt), "2025-12-13 04:26:40 UTC");
  // The history reads the closed one too.
  std::vector<std::string> unreadable;
  std::set<std::string> ids;
  for (const JournalEntry& entry : journal.Entries(&unreadable))
    ids.insert(entry.id + (entry.open ? " open" : " closed"));
  EXPECT_EQ(ids, (std::set<std::string>{first.id + " open", second.id + " closed"}));
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(std::filesystem::path(unreadable[0]),
            std::filesystem::path(dir.File("journal")) / "broken.json");
  // Written through a temporary file that never stays behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("journal/" + first.id + ".json.tmp")));
}

// Updates of one instrument begun in the same second by separate programs
// (here: threads with journals of their own, which nothing serializes) each
// get an entry of their own: a name is claimed on disk, never only looked at.
TEST(UpdateJournalTest, EntriesBegunAtOnceNeverShareAName) {
  testing::TempDir dir;
  constexpr int kCount = 8;
  std::vector<JournalEntry> entries(kCount);
  std::vector<int> results(kCount);
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i) {
      threads.emplace_back([&, i] {
        entries[i].model = "Tz3k";
        entries[i].modelIndex = kModelTz3k;
        entries[i].serial = "TK-040117";
        entries[i].port = "port" + std::to_string(i);
        entries[i].savedAt = 1765600000;
        results[i] = UpdateJournal(dir.Path().string()).Begin(&entries[i]);
      });
    }
    for (std::thread& thread : threads)
      thread.join();
  }
  std::set<std::string> ids;
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(results[i], 1);
    ids.insert(entries[i].id);
    UpdateJournal(dir.Path().string()).LetGo(entries[i]);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kCount));
  const std::vector<JournalEntry> open = UpdateJournal(dir.Path().string()).OpenEntries();
  std::set<std::string> ports;
  for (const JournalEntry& e : open)
    ports.insert(e.port);
  EXPECT_EQ(ports.size(), static_cast<size_t>(kCount));
}

// An instrument's texts are data: whatever bytes they hold come back exactly,
// the file stays JSON that any reader takes (bytes that are not UTF-8 shown
// as "\xHH", their exact form beside them), and entries written by earlier
// versions, plain UTF-8, are read as ever.
TEST(UpdateJournalTest, TextsOfAnyBytesComeBackExactly) {
  struct Case {
    std::string text;
    const char* shown;  // the field as written where the text is not UTF-8; null when it is
  };
  const Case cases[] = {
      {"FIELD01", nullptr},
      {"caf\xc3\xa9", nullptr},
      {"caf\xe9", "caf\\xE9"},
      {"\xff", "\\xFF"},
      {"A\x01"
       "B",
       nullptr},  // JSON escapes it itself
      {"TK\xe9\x01", "TK\\xE9\\x01"},
  };
  testing::TempDir dir;
  UpdateJournal journal(dir.Path().string());
  for (const Case& c : cases) {
    JournalEntry entry;
    entry.modelIndex = kModelTz3k;
    entry.model = "Tz3k";
    entry.serial = entry.name = entry.port = entry.settingsFile = c.text;
    ASSERT_EQ(journal.Begin(&entry), 1) << entry.name;
    journal.LetGo(entry);
    const nlohmann::json written =
        nlohmann::json::parse(testing::ReadFileBytes(dir.File("journal/" + entry.id + ".json")));
    EXPECT_EQ(written["name"], c.shown != nullptr ? c.shown : c.text) << written;
    EXPECT_EQ(written.contains("nameBytes"), c.shown != nullptr) << written;
    const std::optional<JournalEntry> read = ParseJournalEntry(
        testing::ReadFileBytes(dir.File("journal/" + entry.id + ".json")).c_str(), entry.id);
    ASSERT_TRUE(read) << written;
    EXPECT_EQ(read->name, c.text);
    EXPECT_EQ(read->serial, c.text);
    EXPECT_EQ(read->port, c.text);
    EXPECT_EQ(read->settingsFile, c.text);
  }
  std::vector<std::string> unreadable;
  EXPECT_EQ(journal.OpenEntries(&unreadable).size(), std::size(cases));
  EXPECT_TRUE(unreadable.empty());

  const std::string earlier =
      R"({"model": "Tz3k", "modelIndex": 2, "serial": "TK-1", "name": "caf\u00e9", "open": true})";
  const std::optional<JournalEntry> old = ParseJournalEntry(earlier.c_str(), "old");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->name, "caf\xc3\xa9");
  EXPECT_EQ(old->serial, "TK-1");
  // Bytes that are no hexadecimal pairs: the entry cannot be trusted.
  for (const char* bytes : {"\"6361F\"", "\"zz\"", "12"}) {
    const std::string text = R"({"model": "Tz3k", "modelIndex": 2, "name": "x", "nameBytes": )" +
                             std::string(bytes) + R"(, "open": true})";
    EXPECT_FALSE(ParseJournalEntry(text.c_str(), "bad")) << text;
  }
}

// A write that fails at any step leaves no file behind: no empty entry, no
// temporary file.
TEST(UpdateJournalTest, AFailedWriteLeavesNoFileBehind) {
  for (const DiskStep refused : {DiskStep::kWrite, DiskStep::kSync, DiskStep::kRename}) {
    testing::TempDir dir;
    const Disk failing([&](const DiskChange& change) {
      return change.step != refused || change.path.find(".json") == std::string::npos;
    });
    JournalEntry entry;
    entry.modelIndex = kModelTz3k;
    entry.model = "Tz3k";
    entry.name = "caf\xe9";
    EXPECT_LT(UpdateJournal(dir.Path().string(), failing).Begin(&entry), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("journal"))) << static_cast<int>(refused);
  }
}

}  // namespace
}  // namespace vorobsl
