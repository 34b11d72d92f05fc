// Updater: updating one instrument — the sequence from the first connection
// to the last message, and the frame around it (per-run reset, timing,
// success and clean-up, progress).
//
// A front end hands it a whole UpdateRequest, reads its state to show it and
// talks to the user only through an UpdateView, so the window and the command
// line run exactly the same update.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/recovery_policy.h"
#include "app/update_checks.h"
#include "app/update_journal.h"
#include "app/update_request.h"
#include "app/update_view.h"
#include "model/instrument_model.h"
#include "protocol/instrument/setting_difference.h"
#include "signature/trusted_keys.h"

namespace vorobsl {

class EngineSession;

// What the front ends show, and the update keeps while it runs.
struct UpdateState {
  std::string caption;          // "Tz3k Firmware Updater"
  std::string targetModelName;  // model the loaded firmware is for
  uint32_t imageVersion = 0;
  // The loaded file's signature; nothing for the built-in image, which is
  // part of the signed program.
  std::optional<SignatureCheck> signature;
  int eraseStep = 1;     // bar positions per erase report
  float uploadStep = 0;  // bar positions per upload report
  std::string settingsFileName;

  bool updating = false;
  bool settingsNotSaved = false;
  // The firmware was updated but its settings did not all come back: the
  // settings file stays for another try.
  bool settingsIncomplete = false;
  // ... and the code of what failed: the restore's, or the reading back's.
  int settingsError = 0;
  // The restored settings were read back from the instrument: it holds all
  // of them but those in settingDifferences.
  bool settingsReadBack = false;
  std::vector<SettingDifference> settingDifferences;
  // Something the data folder keeps of this update (its journal entry, the
  // removal of the settings file it no longer needs) could not be written
  // after the instrument was changed: no plain success.
  bool recordsIncomplete = false;
  int recordsError = 0;  // the first such failure's negated system error
  // From the boot request on, the update must be seen to its end.
  bool pastNoReturn = false;
  bool quitRefused = false;  // "Don't Quit Now!" was shown in this run
  // Why the run left the instrument as it found it (StartUpdate gave 0).
  LeftAlone leftAlone = LeftAlone::kNo;
  // The code of the firmware file last refused (the message says why); 0
  // once one is loaded.
  int fileError = 0;
  float uploadProgress = 0;
  int progress = 0;         // the bar's position
  InstrumentModel model{};  // the instrument as found
};

// How the update connects to an instrument: baud code 2 (9600 baud) and
// three attempts per command, as the window always has.
inline constexpr int8_t kConnectBaudCode = 2;
inline constexpr uint32_t kConnectAttempts = 3;

class Updater {
 public:
  // Neither object is owned; both outlive the updater. The texts start from
  // the image the host holds (the built-in one).
  Updater(EngineSession& engine, UpdateView& view);
  // The host stops reporting progress here.
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // The inputs of the next runs, replaced whole.
  void SetRequest(const UpdateRequest& request) { request_ = request; }
  const UpdateRequest& Request() const { return request_; }
  const UpdateState& State() const { return state_; }

  // Loads a TI-TXT firmware file in place of the image held, once its
  // signature (path + ".minisig") is checked against the keys policy trusts:
  // nothing when loaded (the model, version, texts and progress step follow
  // the new image; the caption keeps the model of start-up, as the window's
  // does; State().signature says how it was signed), else the "File Error",
  // the signature's or the key file's error to show, the image held staying
  // as it was. An unsigned file that policy allows is loaded unless
  // loadUnsigned, given, is asked and answers false (then nothing changes).
  std::optional<Message> LoadFirmwareFile(
      const std::string& path, const SignaturePolicy& policy = {},
      const std::function<bool(const Message&)>& loadUnsigned = nullptr);
  // The host's image was replaced: the state follows it.
  void TakeImage();

  // The warning shown once after start-up when an update erases the data
  // stored in the instrument; none when started for repairs.
  std::optional<Message> DataEraseWarning() const;

  // Asks a running update to stop: the bootloader operations end with
  // kCancelled at their next progress report. Any thread may ask: the
  // request goes through the session's context.
  void Stop();

  // The user asks to quit a running update (Ctrl-C): until the boot request
  // goes out the instrument runs its firmware and the update stops cleanly
  // (kCancelled); from then on it goes on, and "Don't Quit Now!" is shown once.
  void Interrupt();

  // One whole update with its frame: 1 when the instrument was updated, 0
  // when the request left it as it was (State().leftAlone says why), else the
  // negative code of the step that failed (already reported to the user).
  int StartUpdate();

 private:
  int RunUpdate();
  bool KeepGoing() const;  // no Stop() since the run began
  bool ProgressCallback(char kind);
  void Status(const std::string& text);
  void SetProgress(int position);
  void Advance(int by) { SetProgress(state_.progress + by); }
  void Error(const std::string& text, const std::string& title);
  bool Ask(const std::string& text, const std::string& title);
  int ConnectFailed(int r);
  int Cancelled();
  int LoaderFailed(int r, const std::string& title);
  // 1, or the restore's code after its message.
  int RestoreSettings();
  void VerifySettings();
  int EraseStoredData();
  int SaveSettings();
  // Whose settings an instrument that cannot tell gets back (update_recovery.cpp):
  // modelIndex is kModelUnknown for one found in its bootloader.
  int ChooseRecovery(int modelIndex);
  // The question's last choice, after situation: the firmware without
  // another's settings. 1 or 0 to go on (0: keeping what the instrument holds),
  // kCancelled to stop.
  int FirmwareAlone(const std::string& situation);
  // The settings this run saved reach history/ before another's replace them.
  int KeepOwnSave();
  std::vector<RecoveryCandidate> KnownCandidates(int modelIndex);
  // The serial number the instrument gave, where its kind has one.
  std::string InstrumentSerial() const;
  void ResumeOwnRestore();
  int BeginJournal();
  void Phase(const std::string& phase);
  // A write to the data folder failed with r: before the instrument was
  // changed the run stops; after, it is no plain success.
  void RecordFailed(int r);
  void EndJournal(int r);
  // The bar at its end, the status line, and what could not be recorded.
  void ReportSuccess(unsigned long seconds);

  EngineSession& engine_;
  UpdateView& view_;
  UpdateRequest request_;
  UpdateState state_;
  UpdateJournal journal_;
  std::optional<JournalEntry> entry_;  // this run's journal entry
  std::time_t startedAt_ = 0;          // when this run began
  bool ownEntry_ = false;              // ... begun by this run, not an interrupted one's
  // The settings file in the data folder that this run saved, or that the
  // interrupted run it finishes left: removed once every setting is back.
  std::string ownFile_;
};

}  // namespace vorobsl
