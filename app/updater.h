// Updater: what the window holds for updating an instrument, and the update
// itself — the sequence from the first connection to the last message, and the
// frame around it (per-run reset, timing, success and clean-up, progress).
//
// It talks to the user only through an UpdateView, so the window and the
// command line run exactly the same update.
#pragma once

#include <cstdint>
#include <string>

#include "app/update_view.h"
#include "protocol/logger/instrument_model.h"

namespace vorobsl {

class VoroLog;
class Voro_protocol;
struct VoroBSLHost;

// How the update connects to an instrument: baud code 2 (9600 baud) and
// three attempts per command, as the window always has.
inline constexpr int8_t kConnectBaudCode = 2;
inline constexpr uint32_t kConnectAttempts = 3;

// The message for a failed first connection (r from VPConnect); version is
// the firmware version found, 0 when none.
std::string ConnectionErrorText(const std::string& caption, const std::string& model,
                                const std::string& portText, int r, uint32_t version);

class Updater {
 public:
  // None of the objects is owned; they outlive the updater. The texts start
  // from the image the host holds (the built-in one): see TakeImage.
  Updater(VoroLog* log, Voro_protocol* protocol, VoroBSLHost* host, UpdateView* view);
  // The host stops reporting progress here.
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // After a firmware file was loaded into the host: the model, version, texts
  // and progress step follow the new image. The caption keeps the model of
  // start-up, as the window's does.
  void TakeImage();

  // One whole update with its frame: 1 when the instrument was updated, else
  // the negative code of the step that failed (already reported to the user).
  int StartUpdate();

  // The sequence itself; the frame around it is StartUpdate's.
  int RunUpdate();

  // Called by the bootloader operations: 'X' erase and 'W' upload reports move
  // the bar. Returns keepGoing.
  bool ProgressCallback(uint32_t total, uint32_t done, int phase, char kind);

  // Inputs of an update, as the window's controls and switches set them.
  std::string commPortName;  // the port to open
  std::string portText;      // how the port is shown in messages
  std::string dataFolder;
  bool repMode = false;  // "-rep" or "-factory": a settings failure may be skipped
  bool factoryMode = false;
  bool replaceSerial = false;  // write newSerial as the instrument's serial number
  std::string newSerial;
  bool dontEraseData = false;
  bool keepGoing = true;

  // What the window shows and the update uses.
  std::string caption;          // "Tz3k Firmware Updater"
  std::string targetModelName;  // model the loaded firmware is for
  uint32_t imageVersion = 0;
  int eraseStep = 1;
  float uploadStep = 0;
  std::string settingsFileName;

  // State of the run in progress.
  bool updating = false;
  bool settingsNotSaved = false;
  float uploadProgress = 0;
  int progress = 0;  // the bar's position
  InstrumentModel model{};

 private:
  void Status(const std::string& text);
  void SetProgress(int position);
  void Advance(int by) { SetProgress(progress + by); }
  void Error(const std::string& text, const std::string& title);
  int ConnectFailed(int r);
  int LoaderFailed(int r, const std::string& title);
  void RestoreSettings();
  int EraseStoredData();

  VoroLog* log_;
  Voro_protocol* protocol_;
  VoroBSLHost* host_;
  UpdateView* view_;
};

}  // namespace vorobsl
