// Work on a thread of its own, so that a window never waits for an instrument
// and an instrument never waits for a window.
//
// ReportingThread owns the thread and hands what the work shows to the thread
// that owns it, as tasks run there in the order they were sent; a question is
// the one thing the work waits for, and it is answered there. UpdateThread
// runs the main window's update on one; the station runs each port's update
// on one, and the station's window runs the station on one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/toolkit.h"
#include "app/update_view.h"

namespace vorobsl {

class Updater;

// Runs a task on the owner's thread, after those handed over before it; any
// thread may call it.
using PostTask = std::function<void(std::function<void()> task)>;

// Posting to the window's thread through its toolkit (which outlives the poster).
PostTask PostingTo(Toolkit& toolkit);

class ReportingThread {
 public:
  explicit ReportingThread(PostTask post);
  // Close().
  ~ReportingThread();
  ReportingThread(const ReportingThread&) = delete;
  ReportingThread& operator=(const ReportingThread&) = delete;

  // Runs work on a thread of its own. One run at a time: the last run's
  // thread is waited for first (its work ends by posting that it ended).
  void Start(std::function<void()> work);
  // Waits for the run's thread to end: at once when its work posted its end.
  void Wait();
  // A question asked from now on, or asked and not answered, is answered
  // Cancel; then waits for the run to end. For an owner on its way out.
  void Close();

  // Runs task on the owner's thread; any thread may call it.
  void Post(std::function<void()> task) const;
  // From the work's thread: posts show, which asks the question on the
  // owner's thread and hands the answer (true for OK) to the reply it is
  // given, and waits for that answer; Cancel once closing.
  bool Ask(std::function<void(std::function<void(bool)> reply)> show);

 private:
  const PostTask post_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<bool> answer_;  // to the question asked, once given
  bool closing_ = false;
};

// What the window does with an update's reports, on the window's thread.
class UpdateReceiver {
 public:
  virtual ~UpdateReceiver() = default;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void HideStatus() = 0;
  virtual void SetProgress(int position) = 0;
  virtual void Notice(const Message& message) = 0;
  // Shows the question when the window can; reply takes the answer (true for OK).
  virtual void Ask(const Message& question, std::function<void(bool)> reply) = 0;
  // StartUpdate's result; the thread is done with the engine.
  virtual void UpdateFinished(int result) = 0;
};

// The view the Updater talks to from its thread. Both window bindings share
// it: a binding only runs the tasks it is handed (Toolkit::Post).
class UpdateThread final : public UpdateView {
 public:
  // The window is not owned; it outlives the thread.
  UpdateThread(UpdateReceiver& window, PostTask post);
  // Waits for an update still running to end; a question it asks from now on,
  // or has asked and not had answered, is answered Cancel.
  ~UpdateThread() override;
  UpdateThread(const UpdateThread&) = delete;
  UpdateThread& operator=(const UpdateThread&) = delete;

  // Runs updater.StartUpdate() on a thread of its own, in its session's
  // context (the updater outlives the run). One run at a time: the window
  // hears UpdateFinished before it may start the next.
  void Start(Updater& updater);
  // Waits for the run's thread to end: at once when UpdateFinished was heard.
  void Wait();

  // The view, called on the update's thread.
  void ShowStatus(const std::string& text) override;
  void HideStatus() override;
  void SetProgress(int position) override;
  // Nothing to do: the window's own thread paints and runs its events.
  void Pump() override {}
  void Notice(const Message& message) override;
  bool Confirm(const Message& question) override;

 private:
  UpdateReceiver& window_;
  ReportingThread thread_;
};

}  // namespace vorobsl
