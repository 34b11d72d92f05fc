// TfrmMain (frmMain): the main window drawn with the Win32 API. It builds its
// controls and menus from form_design.h, does what MainForm asks of a toolkit
// and forwards the user's actions to MainForm; it decides nothing itself.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "app/win32/toolkit_window.h"
#include "app/window/main_form.h"
#include "app/window/window_toolkit.h"

namespace vorobsl {

// Not final: tests answer its dialogs from a script.
class TfrmMain : public Win32Toolkit<WindowToolkit> {
 public:
  // Creates the window, hidden; Show shows it and runs FormShow.
  TfrmMain(HINSTANCE instance, FormSetup setup);
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  void Show(int showCommand);
  // Runs the message loop until the window is gone: the program's exit code.
  int Run();

  MainForm& Form() { return form_; }
  // The windows and controls, for tests and pictures.
  HWND MainWindow() const { return window_; }
  HWND ApplicationWindow() const { return application_; }
  HWND Widget(Control control) const;
  UINT Dpi() const { return dpi_; }

  void SetApplicationTitle(const std::string& title) override;
  void SetText(Control control, const std::string& text) override;
  std::string Text(Control control) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetVisible(Control control, bool visible) override;
  void SetChecked(Control item, bool checked) override;
  void SetFocus(Control control) override;
  void SetDefaultButton(Control button) override;
  void SetItems(Control list, const std::vector<std::string>& items, int selected) override;
  void SetPosition(Control bar, int position) override;
  void ArmTimer(Timer timer) override;
  void DisarmTimer(Timer timer) override;
  void SetWaitCursor(bool on) override;
  void Beep(Sound sound) override;
  void Alert(const Message& message) override;
  void DismissBox() override;
  std::optional<std::string> ChooseFile(const FileDialogDesign& dialog) override;

 private:
  // A menu item's state: Win32 menus cannot hide an item, so the bar is
  // built anew from the design and these whenever one changes.
  struct ItemState {
    bool visible;
    bool enabled;
    bool checked;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildControls();
  // Places and sizes everything at the window's DPI.
  void LayOut();
  int Scaled(int pixels) const;
  void BuildMenus();
  void BuildAccelerators();
  // A label sizes itself to its text.
  void SetLabel(Control label, const std::string& text);
  void Press(Control button);
  void MarkDefault(Control button);
  Control FocusedControl() const;
  // Handles a queued key as the window's keyboard interface expects: true
  // when it did.
  bool Keyboard(MSG* message);

  MainForm form_;
  HINSTANCE instance_;
  HWND application_ = nullptr;
  UINT dpi_ = 96;
  HICON picture_ = nullptr;  // Image1's, at the window's scale
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HICON icon_ = nullptr;
  HACCEL accelerators_ = nullptr;
  std::map<Control, HWND> widgets_;
  std::map<Control, ItemState> items_;
  Control defaultButton_ = Control::kBtnStart;
  bool waitCursor_ = false;
  bool shown_ = false;
  bool closed_ = false;
};

}  // namespace vorobsl
