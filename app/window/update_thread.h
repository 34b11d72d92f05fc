// The update on a thread of its own, so that the window never waits for the
// instrument and the instrument never waits for the window.
//
// UpdateThread is the view the Updater talks to from its thread. What the
// update shows reaches the window as tasks run on the window's own thread, in
// the order they were sent; a question is the one thing the update waits for,
// and it is answered there. Both bindings share this piece: a binding only
// runs the tasks it is handed (WindowToolkit::Post).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/update_view.h"

namespace vorobsl {

class Updater;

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

// Runs a task on the window's thread, after those handed over before it; any
// thread may call it.
using PostTask = std::function<void(std::function<void()> task)>;

class UpdateThread final : public UpdateView {
 public:
  // Neither is owned; the window outlives the thread.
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
  void Answer(bool ok);

  UpdateReceiver& window_;
  PostTask post_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<bool> answer_;  // to the question asked, once given
  bool closing_ = false;
};

}  // namespace vorobsl
