// A logger named "caf\xe9" (Latin-1, no UTF-8) updated in process as a port
// of several is: the update goes on as for any name, its report and journal
// show the name escaped, and the instrument and the journal keep its bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/json_report.h"
#include "app/port_update.h"
#include "app/update_history.h"
#include "app/update_journal.h"
#include "app/update_outcome.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

// Keeps only the last InstrumentSeen handed to Status, so the test can see the name as the user is
// shown it; progress and messages are dropped.
class NoLine final : public PortLine {
 public:
  void Status(const std::string&, const InstrumentSeen& seen) override { shown = seen; }
  void Progress(int) override {}
  void Say(const std::string&, bool) override {}
  InstrumentSeen shown;
};

TEST(InstrumentTextTest, ANameThatIsNoUtf8IsShownEscapedAndKeptExactly) {
  testing::VirtualClock clock;
  testing::ScopedTimeZone zone{"UTC"};
  testing::TempDir dir;
  // Four bytes; 0xE9 on its own is not valid UTF-8.
  const std::string name = "caf\xe9";
  const sim::SimModel& model = *sim::FindSimModel("Tz3k");
  sim::InstrumentState state =
      sim::MakeInstrumentState(model, model.version, sim::SimMode::kApp, false);
  // The instrument's own name setting holds the raw bytes, as a logger written outside this
  // project could.
  state.settings["i"] = name;
  sim::Instrument instrument(std::move(state), {}, sim::WireTiming());
  sim::SimLine line(&instrument, sim::testing::kPortName, clock);

  // The update runs in process against the simulator's seams, as one port of several would.
  PortUpdate update{dir.Path().string(), false, "", {}};
  update.request.commPortName = sim::testing::kPortName;
  update.request.portText = sim::testing::kPortName;
  SideBySide shared;
  shared.seams = line.Seams();
  NoLine shown;
  // NoLine receives every status, so shown.shown ends holding the last instrument seen.
  const PortUpdateResult result = RunPortUpdate(update, shared, shown);

  ASSERT_EQ(result.result, 1) << JsonText(result.document, 2);
  EXPECT_EQ(result.exitStatus, 0);
  // The instrument still holds the four bytes it had: the name is escaped only where text is
  // shown.
  EXPECT_EQ(instrument.State().settings.at("i"), name);
  // Escaped with upper-case hex, so 0xE9 becomes the four characters backslash, x, E, 9.
  EXPECT_EQ(result.instrument.name, "caf\\xE9");
  EXPECT_EQ(shown.shown.name, "caf\\xE9");
  // The report as printed.
  const nlohmann::json report = nlohmann::json::parse(JsonText(result.document, 2));
  EXPECT_EQ(report["name"], "caf\\xE9");
  EXPECT_EQ(report["settings"]["name"], "caf\\xE9");
  EXPECT_EQ(report["exitStatus"], 0);

  // The entry is read back from the data folder's journal, the same way `vorobsl history` reads
  // it.
  const std::vector<JournalEntry> entries = UpdateHistory(dir.Path().string(), "", 0, nullptr);
  ASSERT_EQ(entries.size(), 1u);
  // Read back from the journal, the entry's name is the raw bytes again.
  EXPECT_EQ(entries[0].name, name);
  EXPECT_EQ(OutcomeOf(entries[0]), Outcome::kUpdated);
  const nlohmann::json journal =
      nlohmann::json::parse(testing::ReadFileBytes(dir.File("journal/" + entries[0].id + ".json")));
  EXPECT_EQ(journal["name"], "caf\\xE9");
  // The hex of the raw bytes: 63 61 66 for "caf", then e9.
  EXPECT_EQ(journal["nameBytes"], "636166e9");
}

}  // namespace
}  // namespace vorobsl
