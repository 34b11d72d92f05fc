// What every window of the program asks of its toolkit, whatever else it
// draws: the main window's toolkit (app/window/window_toolkit.h) and the
// station's (app/station/station_toolkit.h) add their own controls to it.
#pragma once

#include <functional>
#include <string>

#include "app/message.h"

namespace vorobsl {

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // The window's title bar.
  virtual void SetCaption(const std::string& caption) = 0;
  // A message with one OK button, over the window; returns when closed.
  virtual void Notice(const Message& message) = 0;
  // The system message box with the exclamation icon, OK and Cancel: true for OK.
  virtual bool Confirm(const Message& question) = 0;
  // Runs task on the window's thread once the events before it are done; any
  // thread may call it. Nothing posted runs once the window is gone.
  virtual void Post(std::function<void()> task) = 0;
  // Asks to close the window, as its close box does: the window's logic
  // (its CloseQuery) decides.
  virtual void Close() = 0;
};

}  // namespace vorobsl
