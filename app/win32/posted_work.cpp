/*
 * Queues work under a mutex and posts one kRunPosted message for each Post. RunAll drains the
 * whole queue on the first such message, so later messages may find it empty.
 */
#include "app/win32/posted_work.h"

#include <utility>

namespace vorobsl {

void PostedWork::SetWindow(HWND window) {
  const std::lock_guard lock(mutex_);
  window_ = window;
}

void PostedWork::WindowGone() {
  SetWindow(nullptr);
  PostQuitMessage(0);
}

void PostedWork::Post(std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  queued_.push_back(std::move(work));
  if (window_ != nullptr) PostMessageA(window_, kRunPosted, 0, 0);
}

void PostedWork::RunAll() {
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard lock(mutex_);
      if (queued_.empty()) return;
      work = std::move(queued_.front());
      queued_.pop_front();
    }
    // Runs outside the lock, so a piece may Post more work without deadlock.
    work();
  }
}

}  // namespace vorobsl
