/*
 * Moves an update's reports from its worker thread to the window's thread: each report becomes a
 * task handed to the owner's PostTask. Ask is the one call that blocks the worker. It waits on
 * answered_ until the posted question's reply, or Close, changes the state shared under mutex_.
 * Close sets closing_ before it joins, so a worker blocked in Ask wakes with false instead of
 * holding up the join.
 */
#include "app/update_thread.h"

#include <utility>

#include "app/updater.h"

namespace vorobsl {

PostTask PostingTo(Toolkit& toolkit) {
  return [&toolkit](std::function<void()> task) { toolkit.Post(std::move(task)); };
}

ReportingThread::ReportingThread(PostTask post) : post_(std::move(post)) {}

ReportingThread::~ReportingThread() {
  Close();
}

void ReportingThread::Start(std::function<void()> work) {
  // The previous run is joined first because assigning to a joinable std::thread calls
  // std::terminate.
  Wait();
  thread_ = std::thread(std::move(work));
}

void ReportingThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

void ReportingThread::Close() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  answered_.notify_all();
  Wait();
}

void ReportingThread::Post(std::function<void()> task) const {
  post_(std::move(task));
}

bool ReportingThread::Ask(std::function<void(std::function<void(bool)> reply)> show) {
  std::unique_lock lock(mutex_);
  if (closing_) return false;
  // Cleared before the question is posted, so an answer left over from an earlier question cannot
  // end this wait.
  answer_.reset();
  lock.unlock();
  post_([this, show = std::move(show)] {
    show([this](bool ok) {
      {
        const std::lock_guard answering(mutex_);
        answer_ = ok;
      }
      answered_.notify_all();
    });
  });
  lock.lock();
  // Woken by the reply or by Close; when closing with no answer given, value_or yields false, the
  // Cancel answer.
  answered_.wait(lock, [this] { return answer_.has_value() || closing_; });
  return answer_.value_or(false);
}

UpdateThread::UpdateThread(UpdateReceiver& window, PostTask post)
    : window_(window), thread_(std::move(post)) {}

UpdateThread::~UpdateThread() {
  // While the whole view still stands: the run calls it to its end.
  thread_.Close();
}

void UpdateThread::Start(Updater& updater) {
  thread_.Start([this, &updater] {
    const int result = updater.StartUpdate();
    thread_.Post([this, result] { window_.UpdateFinished(result); });
  });
}

void UpdateThread::Wait() {
  thread_.Wait();
}

void UpdateThread::ShowStatus(const std::string& text) {
  thread_.Post([this, text] { window_.ShowStatus(text); });
}

void UpdateThread::HideStatus() {
  thread_.Post([this] { window_.HideStatus(); });
}

void UpdateThread::SetProgress(int position) {
  thread_.Post([this, position] { window_.SetProgress(position); });
}

void UpdateThread::Notice(const Message& message) {
  thread_.Post([this, message] { window_.Notice(message); });
}

bool UpdateThread::Confirm(const Message& question) {
  return thread_.Ask(
      [this, question](std::function<void(bool)> reply) { window_.Ask(question, reply); });
}

}  // namespace vorobsl
