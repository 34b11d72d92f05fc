/*
 * Drives DecideRecovery with a query describing the instrument found on a port and a list of
 * recovery candidates, then checks the outcome and the candidates' serials in order. Entry builds
 * a candidate backed by a journal entry of a Tz3k update to image version 204, with the phases
 * that run recorded. File builds a candidate from a bare settings file that has no entry and no
 * port. The phase lists cover runs cut off with no record of their end and runs that recorded
 * their own stop. The cases cover answering for the user versus asking, a serial the user names, a
 * named settings file, and whether the port may have changed hands since the run began.
 */
#include "app/recovery_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/instrument_model.h"

namespace vorobsl {
namespace {

// An open entry of a Tz3k update to 2.04 on port, its serial and the phases it passed.
RecoveryCandidate Entry(const std::string& port, const std::string& serial,
                        std::vector<std::string> phases, int modelIndex = kModelTz3k) {
  JournalEntry e;
  e.modelIndex = modelIndex;
  // The model name is looked up from the index, so the name and the index agree in every
  // candidate.
  e.model = InstrumentModelAt(modelIndex).name;
  e.serial = serial;
  e.port = port;
  e.imageVersion = 204;
  e.settingsFile = "/data/history/" + serial + ".settings.txt";
  for (const std::string& phase : phases)
    e.phases.emplace_back(phase, 10);
  // The candidate's identity repeats the entry's model and serial, and the port is given both in
  // the entry and beside it. Only who.serial is read back by these tests.
  return {{modelIndex, e.model, "", serial, 0}, e.settingsFile, e, port, ""};
}

// A settings file without an entry: the one an earlier version left, or one the user named.
RecoveryCandidate File(const std::string& serial) {
  // A File candidate has no journal entry and an empty port. When answering for the user, the
  // first test expects it to stop as not here, yet expects it to be offered when the user is
  // asked.
  return {{kModelTz3k, "Tz3k", "", serial, 0}, "/data/Tz3k.settings.txt", std::nullopt, "", ""};
}

// This list ends after "erased" with no record of how the run ended. The first test takes it for
// an instrument found in its bootloader on the same port.
const std::vector<std::string> kCutInUpload = {"settings saved", "loader started", "erased"};
// This list ends after "restarted" with no stop recorded. An instrument running 2.04 on the same
// port is taken as this run's.
const std::vector<std::string> kCutAfterRestart = {"settings saved", "loader started", "erased",
                                                   "programmed", "restarted"};
// Each run's own record of where it stopped.
const std::vector<std::string> kStoppedInUpload = {"settings saved", "loader started", "erased",
                                                   "stopped with error -21"};
// This run stopped after "programmed" but before any restart. So the test expects no candidate for
// an instrument running the new firmware.
const std::vector<std::string> kStoppedAtVectors = {"settings saved", "loader started", "erased",
                                                    "programmed", "stopped with error -21"};
// This run stopped only after its restart. So a running 2.04 instrument on its port is still taken
// as this one.
const std::vector<std::string> kStoppedAtReconnect = {"settings saved", "loader started",
                                                      "erased",         "programmed",
                                                      "restarted",      "stopped with error -20"};
// Restarted once, then found in its bootloader again and cut off there.
const std::vector<std::string> kBackInItsBootloader = {
    "settings saved", "loader started", "erased",
    "programmed",     "restarted",      "recovery started",
    "loader started", "erased",         "stopped with error -21"};

TEST(RecoveryPolicyTest, YesTakesOnlyWhatIsCertainAndOffersThisPortsFirst) {
  struct Case {
    const char* name;
    int modelIndex;  // kModelUnknown: found in its bootloader; else running 2.04 without identity
    std::string port = "A";
    bool yes = true;
    std::string recoverSerial;
    std::vector<RecoveryCandidate> known;
    RecoveryOutcome outcome;
    std::vector<std::string> serials;  // of the candidates, in order
  };
  const RecoveryOutcome kTake = RecoveryOutcome::kTake;
  const RecoveryOutcome kOffer = RecoveryOutcome::kOffer;
  const RecoveryOutcome kNone = RecoveryOutcome::kNone;
  // kBoot stands for an instrument found in its bootloader, whose model is not known.
  const int kBoot = kModelUnknown;
  // clang-format off
  const Case cases[] = {
      {"in its bootloader, its port's entry", kBoot, "A", true, "",
       {Entry("A", "1", kCutInUpload)}, kTake, {"1"}},
      {"three ports cut off at once: each its own", kBoot, "B", true, "",
       {Entry("A", "1", kCutInUpload), Entry("B", "2", kCutInUpload), Entry("C", "3", kCutInUpload)},
       kTake, {"2"}},
      {"only another port's entry", kBoot, "B", true, "",
       {Entry("A", "1", kCutInUpload)}, RecoveryOutcome::kStopNotHere, {"1"}},
      {"two entries of its port", kBoot, "A", true, "",
       {Entry("A", "1", kCutInUpload), Entry("A", "2", kCutInUpload), Entry("B", "3", {})},
       RecoveryOutcome::kStopAmbiguous, {"1", "2"}},
      {"two of its port, one named", kBoot, "A", true, "2",
       {Entry("A", "1", kCutInUpload), Entry("A", "2", kCutInUpload)}, kTake, {"2"}},
      {"a named serial another port recorded", kBoot, "A", true, "3",
       {Entry("A", "1", kCutInUpload), Entry("B", "3", kCutInUpload)}, kTake, {"3"}},
      {"a named serial nobody recorded", kBoot, "A", true, "9",
       {Entry("A", "1", kCutInUpload)}, RecoveryOutcome::kStopNoSerial, {}},
      {"nothing known, answering for the user", kBoot, "A", true, "", {},
       RecoveryOutcome::kStopNoRecord, {}},
      {"nothing known, the user asked", kBoot, "A", false, "", {}, kNone, {}},
      {"an earlier version's file is no certainty", kBoot, "A", true, "", {File("7")},
       RecoveryOutcome::kStopNotHere, {"7"}},
      {"... but may be offered", kBoot, "A", false, "", {File("7")}, kOffer, {"7"}},
      {"asked: this port's first", kBoot, "B", false, "",
       {Entry("A", "1", kCutInUpload), Entry("B", "2", kCutInUpload)}, kOffer, {"2", "1"}},
      {"new firmware, cut off after the restart", kModelTz3k, "A", true, "",
       {Entry("A", "1", kCutAfterRestart)}, kTake, {"1"}},
      {"new firmware, cut off before the restart was recorded", kModelTz3k, "A", true, "",
       {Entry("A", "1", {"settings saved", "loader started", "erased", "programmed"})}, kTake, {"1"}},
      {"firmware never left: not that update's", kModelTz3k, "A", true, "",
       {Entry("A", "1", {"settings saved", "loader started"})}, kNone, {}},
      {"another model's update", kModelTz3k, "A", true, "",
       {Entry("A", "1", kCutAfterRestart, kModelTz30)}, kNone, {}},
      {"another port's, a new instrument on this one", kModelTz3k, "B", true, "",
       {Entry("A", "1", kCutAfterRestart)}, RecoveryOutcome::kStopNotHere, {"1"}},
      // What a run recorded of its own end: one that stopped before its restart
      // left its instrument in its bootloader, so a running one is another.
      {"stopped mid-upload: no candidate for running firmware", kModelTz3k, "A", true, "",
       {Entry("A", "1", kStoppedInUpload)}, kNone, {}},
      {"... nor asked about", kModelTz3k, "A", false, "",
       {Entry("A", "1", kStoppedInUpload)}, kNone, {}},
      {"stopped at the vectors", kModelTz3k, "A", true, "",
       {Entry("A", "1", kStoppedAtVectors)}, kNone, {}},
      {"back in its bootloader since its restart", kModelTz3k, "A", true, "",
       {Entry("A", "1", kBackInItsBootloader)}, kNone, {}},
      {"stopped after its restart", kModelTz3k, "A", true, "",
       {Entry("A", "1", kStoppedAtReconnect)}, kTake, {"1"}},
      {"stopped mid-upload, found in its bootloader", kBoot, "A", true, "",
       {Entry("A", "1", kStoppedInUpload)}, kTake, {"1"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryQuery query;
    query.modelIndex = c.modelIndex;
    // A bootloader case reports version 0. Otherwise the version is 204, matching the imageVersion
    // that every Entry records.
    query.version = c.modelIndex == kModelUnknown ? 0 : 204;
    query.port = c.port;
    query.assumeYes = c.yes;
    query.recoverSerial = c.recoverSerial;
    // In this test, now, portRuns and portSeenUnplugged are left unset. The second test is the one
    // that sets them.
    const RecoveryVerdict verdict = DecideRecovery(query, c.known);
    EXPECT_EQ(verdict.outcome, c.outcome);
    std::vector<std::string> serials;
    // Serials are compared in order. This lets the "asked: this port's first" case check that port
    // B's entry comes ahead of port A's.
    for (const RecoveryCandidate& candidate : verdict.candidates)
      serials.push_back(candidate.who.serial);
    EXPECT_EQ(serials, c.serials);
  }
}

// The port's word is taken only while the port cannot have changed hands.
TEST(RecoveryPolicyTest, YesStopsWhereThePortMayHaveChangedHands) {
  // Each case gives the runs recorded on port A, whether the port was seen unplugged, the current
  // time and the entry's phases. It also gives the outcome expected when answering for the user.
  struct Case {
    const char* name;
    std::vector<PortRun> runs;
    bool unplugged = false;
    std::time_t now = 60;
    std::vector<std::string> phases = kCutAfterRestart;
    RecoveryOutcome outcome;
  };
  // With began at 10 and now at its default of 60, fifty seconds have passed since the entry's run
  // started.
  const std::time_t began = 10;
  // clang-format off
  const Case cases[] = {
      {"its own run the last there", {{"1", began}}, false, 60, kCutAfterRestart,
       RecoveryOutcome::kTake},
      {"a later run there", {{"1", began}, {"2", began + 5}}, false, 60, kCutAfterRestart,
       RecoveryOutcome::kStopNotCertain},
      {"an earlier run there", {{"0", began - 5}, {"1", began}}, false, 60, kCutAfterRestart,
       RecoveryOutcome::kTake},
      {"seen unplugged", {{"1", began}}, true, 60, kCutAfterRestart,
       RecoveryOutcome::kStopNotCertain},
      {"another instrument answered there",  {{"1", began}}, false, 60,
       {"settings saved", "loader started", "erased", "programmed", "restarted",
        "another instrument answered", "stopped with error -122"},
       RecoveryOutcome::kStopNotCertain},
      {"left there just long enough", {{"1", began}}, false, began + kPortHeldSeconds, kCutAfterRestart,
       RecoveryOutcome::kTake},
      {"left there longer", {{"1", began}}, false, began + kPortHeldSeconds + 1, kCutAfterRestart,
       RecoveryOutcome::kStopNotCertain},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is checked twice, once for an instrument in its bootloader and once for one
    // running 2.04, and both must give the same outcome.
    for (const int modelIndex : {static_cast<int>(kModelUnknown), static_cast<int>(kModelTz3k)}) {
      RecoveryCandidate candidate = Entry("A", "1", c.phases);
      // The id "1" and start time began tie the entry to the run {"1", began} in each case. A run
      // with another id that starts later marks the port as used again, while an earlier one does
      // not.
      candidate.entry->id = "1";
      candidate.entry->startedAt = began;
      RecoveryQuery query;
      query.modelIndex = modelIndex;
      query.version = modelIndex == kModelUnknown ? 0 : 204;
      query.port = "A";
      query.assumeYes = true;
      // The boundary cases show the time limit is inclusive. A now equal to began +
      // kPortHeldSeconds is taken, but one second more is not certain.
      query.now = c.now;
      query.portRuns = c.runs;
      query.portSeenUnplugged = c.unplugged;
      EXPECT_EQ(DecideRecovery(query, {candidate}).outcome, c.outcome) << modelIndex;
      // Asked, the user is offered it all the same.
      query.assumeYes = false;
      // Every case, including those that stop when answering for the user, is expected to be
      // offered when the user is asked.
      EXPECT_EQ(DecideRecovery(query, {candidate}).outcome, RecoveryOutcome::kOffer) << modelIndex;
      // Named, it is taken.
      query.assumeYes = true;
      query.recoverSerial = "1";
      // Naming the serial outweighs any doubt about the port, so every case is taken.
      EXPECT_EQ(DecideRecovery(query, {candidate}).outcome, RecoveryOutcome::kTake) << modelIndex;
    }
  }
}

TEST(RecoveryPolicyTest, ANamedFileIsTheOneCandidate) {
  RecoveryQuery query;
  // With settingsNamed set, a File candidate with no entry and no port is taken when answering for
  // the user. In the first test, the same File("7") unnamed stops as not here.
  query.settingsNamed = true;
  query.assumeYes = true;
  query.port = "A";
  const RecoveryVerdict verdict = DecideRecovery(query, {File("7")});
  EXPECT_EQ(verdict.outcome, RecoveryOutcome::kTake);
  ASSERT_EQ(verdict.candidates.size(), 1u);
  EXPECT_EQ(verdict.candidates[0].who.serial, "7");
}

}  // namespace
}  // namespace vorobsl
