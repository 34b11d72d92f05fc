// What an update showed, kept for its JSON report: a view in front of the one
// the user watches, passing everything on.
#pragma once

#include <string>
#include <vector>

#include "app/update_view.h"
#include "app/updater.h"

namespace vorobsl {

class UpdateRecord final : public UpdateView {
 public:
  struct Step {
    std::string status;  // the status line that began it
    int code = 1;        // 1, or the code the update ended with in it
  };

  explicit UpdateRecord(UpdateView& shown) : shown_(shown) {}
  // The update whose state is read at each step.
  void Watch(const UpdateState* state) { state_ = state; }
  // The update ended with r (StartUpdate's result): the step it ended in
  // takes a failure's code; after success, or an instrument left as it was,
  // the last status was the summary.
  void End(int r);

  void ShowStatus(const std::string& text) override;
  void HideStatus() override { shown_.HideStatus(); }
  void SetProgress(int position) override { shown_.SetProgress(position); }
  void Pump() override { shown_.Pump(); }
  void Notice(const Message& message) override;
  bool Confirm(const Message& question) override;

  std::vector<Step> steps;
  std::string summary;  // "Successfully updated firmware in 12 seconds."
  std::vector<Message> messages;
  // The instrument as first identified; zero when it was found in its
  // bootloader, or when the update ended before a second step.
  InstrumentModel found{};
  bool foundSeen = false;
  // The settings file as last seen while the update ran (it is deleted after
  // a successful one): what was saved and restored.
  std::string settingsText;

 private:
  UpdateView& shown_;
  const UpdateState* state_ = nullptr;
};

}  // namespace vorobsl
