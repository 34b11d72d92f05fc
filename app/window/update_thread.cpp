/*
 * Runs an update on its own thread and turns each view call into a task posted to the window.
 * Confirm is the only call that blocks: it waits on answered_ until the window's reply reaches
 * Answer, or until the destructor sets closing_.
 */
#include "app/window/update_thread.h"

#include <utility>

#include "app/updater.h"

namespace vorobsl {

UpdateThread::UpdateThread(UpdateReceiver& window, PostTask post)
    : window_(window), post_(std::move(post)) {}

UpdateThread::~UpdateThread() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  answered_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void UpdateThread::Start(Updater& updater) {
  // The last run's thread posted its result as its last act: it has ended, or
  // is about to.
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this, &updater] {
    const int result = updater.StartUpdate();
    post_([this, result] { window_.UpdateFinished(result); });
  });
}

void UpdateThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

void UpdateThread::ShowStatus(const std::string& text) {
  post_([this, text] { window_.ShowStatus(text); });
}

void UpdateThread::HideStatus() {
  post_([this] { window_.HideStatus(); });
}

void UpdateThread::SetProgress(int position) {
  post_([this, position] { window_.SetProgress(position); });
}

void UpdateThread::Notice(const Message& message) {
  post_([this, message] { window_.Notice(message); });
}

bool UpdateThread::Confirm(const Message& question) {
  std::unique_lock lock(mutex_);
  if (closing_) return false;
  // Clearing the last answer first keeps an earlier reply from answering this question.
  answer_.reset();
  // Unlocked while posting, so a post that runs the task and its reply at once cannot deadlock in
  // Answer.
  lock.unlock();
  post_([this, question] { window_.Ask(question, [this](bool ok) { Answer(ok); }); });
  lock.lock();
  answered_.wait(lock, [this] { return answer_.has_value() || closing_; });
  // If closing_ woke it with no reply, the question reads as Cancel.
  return answer_.value_or(false);
}

void UpdateThread::Answer(bool ok) {
  {
    const std::lock_guard lock(mutex_);
    answer_ = ok;
  }
  answered_.notify_all();
}

}  // namespace vorobsl
