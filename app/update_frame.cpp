// The frame around the update sequence: what every run starts with, how it
// ends after success or failure, and how bootloader progress reaches the bar.
#include <cstdio>
#include <string>

#include "app/data_files.h"
#include "app/startup_messages.h"
#include "app/updater.h"
#include "bootloader/bsl_operations.h"
#include "bootloader/voro_bsl_host.h"
#include "host/clock.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"

namespace vorobsl {

Updater::Updater(VoroLog* log, Voro_protocol* protocol, VoroBSLHost* host, UpdateView* view)
    : log_(log), protocol_(protocol), host_(host), view_(view) {
  TakeImage();
  caption = WindowCaption();
  host_->progress = [this](uint32_t total, uint32_t done, int phase, char kind) {
    return ProgressCallback(total, done, phase, kind);
  };
}

Updater::~Updater() {
  host_->progress = nullptr;
}

void Updater::TakeImage() {
  targetModelName = InstrumentModelAt(host_->modelIndex).name;
  imageVersion = static_cast<uint32_t>(host_->version);
  eraseStep = 1;
  uploadStep = UploadProgressStep(host_->imageLength);
  settingsFileName = SettingsFileName(dataFolder, targetModelName);
}

int Updater::StartUpdate() {
  updating = true;
  keepGoing = true;
  SetProgress(0);
  settingsFileName = SettingsFileName(dataFolder, targetModelName);

  // Nothing learned about an earlier instrument may leak into this run.
  protocol_->settings = LoggerSettings{};
  protocol_->info = InstrumentInfo{};
  protocol_->haveSettings = 0;
  model = InstrumentModel{};
  settingsNotSaved = false;

  view_->ShowStatus("Connecting to " + targetModelName + "...");
  const uint32_t start = HostMilliseconds();
  const int r = RunUpdate();
  if (r < 0) {
    view_->HideStatus();
    SetProgress(0);
    BSLDisconnect(host_);
    protocol_->VPDisconnect();
  } else {
    const unsigned long seconds = (HostMilliseconds() - start) / 1000;
    SetProgress(100);
    view_->ShowStatus("Successfully updated firmware in " + std::to_string(seconds) + " seconds.");
    if (log_ != nullptr) {
      log_->Write(VoroLog::kVerbose, "VoroBSL Host", "Finished updating device in %lu seconds",
                  seconds);
    }
    // The file was only the fallback for an interrupted update.
    std::remove(settingsFileName.c_str());
  }
  updating = false;
  return r;
}

bool Updater::ProgressCallback(uint32_t, uint32_t, int, char kind) {
  if (kind == 'X') {
    Advance(eraseStep);
  } else if (kind == 'W') {
    uploadProgress += uploadStep;
    SetProgress(static_cast<int>(uploadProgress + 0.5f));
  }
  view_->Pump();
  return keepGoing;
}

}  // namespace vorobsl
