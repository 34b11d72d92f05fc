// Work that other threads hand to a window's thread (an update's, the
// station's): queued here and run on the window's thread when the window
// gets kRunPosted, which it passes to RunAll.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace vorobsl {

class PostedWork {
 public:
  // The message that tells the window work is waiting.
  static constexpr UINT kRunPosted = WM_APP + 1;

  // The window that runs the work; set before anything is posted, and to null
  // once it is gone (nothing posted after runs).
  void SetWindow(HWND window);
  // From any thread.
  void Post(std::function<void()> work);
  // WM_DESTROY of the program's window: nothing posted runs any more, and the
  // message loop ends.
  void WindowGone();
  // On the window's thread: runs what is queued, one piece at a time (a piece
  // may open a box whose own loop runs the next ones).
  void RunAll();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
  HWND window_ = nullptr;
};

}  // namespace vorobsl
