// What the update sequence needs of whoever shows it: the window, or the
// terminal of the command line. The sequence is written once against this.
#pragma once

#include <string>

#include "app/message.h"

namespace vorobsl {

class UpdateView {
 public:
  virtual ~UpdateView() = default;
  // Shows the status line with this text, repaints at once and lets pending events run.
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void HideStatus() = 0;
  // The progress bar, 0..100.
  virtual void SetProgress(int position) = 0;
  // Repaints at once and lets pending events run.
  virtual void Pump() = 0;
  // A message with one OK button; returns when the user has seen it.
  virtual void Notice(const Message& message) = 0;
  // A question with OK and Cancel: true for OK.
  virtual bool Confirm(const Message& question) = 0;
};

// Shows nothing, and gives every question one answer: for what runs unseen
// (an image loaded before any update starts, a benchmark).
class QuietView final : public UpdateView {
 public:
  explicit QuietView(bool answer) : answer_(answer) {}
  void ShowStatus(const std::string&) override {}
  void HideStatus() override {}
  void SetProgress(int) override {}
  void Pump() override {}
  void Notice(const Message&) override {}
  bool Confirm(const Message&) override { return answer_; }

 private:
  const bool answer_;
};

}  // namespace vorobsl
