/*
 * Keeps each status, message and question of an update for its JSON report while passing it on to
 * the view the user watches; End turns the last step into a summary or a failure.
 */
#include "app/update_record.h"

#include <fstream>
#include <sstream>

namespace vorobsl {

void UpdateRecord::ShowStatus(const std::string& text) {
  if (state_ != nullptr) {
    // The second step comes after the first connection identified the instrument.
    if (steps.size() == 1 && !foundSeen) {
      found = state_->model;
      foundSeen = true;
    }
    // Rereads the settings file at every step and keeps its last non-empty text, since a
    // successful update deletes the file.
    std::ifstream file(state_->settingsFileName, std::ios::binary);
    std::ostringstream text_;
    if (file && text_ << file.rdbuf() && !text_.str().empty()) settingsText = text_.str();
  }
  steps.push_back({text, 1});
  shown_.ShowStatus(text);
}

void UpdateRecord::Notice(const Message& message) {
  messages.push_back(message);
  shown_.Notice(message);
}

bool UpdateRecord::Confirm(const Message& question) {
  messages.push_back(question);
  return shown_.Confirm(question);
}

void UpdateRecord::End(int r) {
  if (steps.empty()) return;
  if (r >= 0) {
    summary = steps.back().status;
    steps.pop_back();
  } else {
    steps.back().code = r;
  }
}

}  // namespace vorobsl
