// What only a toolkit can do for the main window. The window logic (MainForm)
// decides everything and calls these; a binding (Qt, Win32) draws and
// forwards the user's actions to MainForm.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/toolkit.h"
#include "app/window/form_design.h"

namespace vorobsl {

// The system sounds a window plays.
enum class Sound { kHand, kExclamation, kAsterisk, kQuestion };

// Besides Toolkit's: Notice is the message dialog, with the icon of the
// message's kind, centred over the window and on top (the caller has beeped);
// Post runs the update thread's tasks; Close, once MainForm::CloseQuery
// agrees, runs MainForm::FormClose and closes.
class WindowToolkit : public Toolkit {
 public:
  // The application's title (the task bar's).
  virtual void SetApplicationTitle(const std::string& title) = 0;

  // Labels, buttons and the edit box; a label sizes itself to its text.
  virtual void SetText(Control control, const std::string& text) = 0;
  virtual std::string Text(Control control) = 0;
  // Controls and menu items alike.
  virtual void SetEnabled(Control control, bool enabled) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetChecked(Control item, bool checked) = 0;
  virtual void SetFocus(Control control) = 0;
  // The button that Enter presses; the other loses that role.
  virtual void SetDefaultButton(Control button) = 0;
  // The drop-down list's items, with item selected (-1: none).
  virtual void SetItems(Control list, const std::vector<std::string>& items, int selected) = 0;
  virtual void SetPosition(Control bar, int position) = 0;

  // One-shot: the binding calls MainForm::TimerFired once, TimerInterval(timer)
  // after arming, unless disarmed first.
  virtual void ArmTimer(Timer timer) = 0;
  virtual void DisarmTimer(Timer timer) = 0;

  // The hourglass over the whole application.
  virtual void SetWaitCursor(bool on) = 0;
  virtual void Beep(Sound sound) = 0;

  // The system message box with the exclamation icon and OK alone.
  virtual void Alert(const Message& message) = 0;
  // Closes the notice or alert open now, as its OK button would: what it said
  // is no longer true. Nothing when none is open.
  virtual void DismissBox() = 0;
  // OpenDialog1 opened in the current directory: the chosen file's full path,
  // nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const FileDialogDesign& dialog) = 0;
};

}  // namespace vorobsl
