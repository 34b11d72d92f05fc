// What the Win32 windows (the main window, the station's) share besides their
// notice box and posted work: the monitor's scale, fonts, placing a window on
// its monitor, the message loop, the OK/Cancel question and the open-file
// dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/message.h"

namespace vorobsl {

// The designs' pixels are at 96 DPI.
constexpr int kDesignDpi = 96;

// pixels at 96 DPI, at dpi.
int Scaled(int pixels, UINT dpi);

// A font of face, pixels high; the caller deletes it.
HFONT MakeFont(const char* face, bool bold, int pixels);
// The system's message font at dpi, bolder and larger by percent; the caller
// deletes it.
HFONT SystemMessageFont(UINT dpi, bool bold = false, int percent = 100);

// Readies the common controls of classes (ICC_...), and loads the product's
// icon from the program's resources at the system's size; the caller
// destroys it.
HICON StartWindowProgram(HINSTANCE instance, DWORD classes);

// A window class of the program's: its icon, the arrow, the background of
// the system's colour (COLOR_...).
void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON icon,
                         int background);

// The object a window procedure works for: handed to CreateWindowEx as its
// last argument, kept in the window's user data from WM_NCCREATE on; null
// for the messages before.
template <typename Owner>
Owner* OwnerOf(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// WM_DPICHANGED: the window moved to a monitor of another scale takes the
// rectangle the system suggests for it; the new DPI, for the caller to lay
// everything out again at.
UINT FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam);

// The work area (the screen less the task bar) of window's monitor.
RECT WorkArea(HWND window);
// Centres window on the work area of its monitor.
void CentreOnWorkArea(HWND window);

// Runs the thread's message loop until WM_QUIT: the exit code. keyboard
// handles a message first (accelerators, dialog keys): true when it did.
int RunMessageLoop(const std::function<bool(MSG*)>& keyboard);

// The logic's texts are UTF-8 ("1 updated · 0 failed"); the system's ANSI
// code page would turn "·" into two other characters.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
void SetUtf8Text(HWND window, const std::string& utf8);
std::string Utf8Text(HWND window);

// The question with OK and Cancel, the warning icon: true for OK.
bool AskOkCancel(HWND owner, const Message& question);

// (label, pattern) pairs: ("TI-TXT firmware", "*.txt").
using FileFilters = std::vector<std::pair<std::string, std::string>>;

// A file chosen in the system's open dialog, starting in the current folder;
// nothing when cancelled.
std::optional<std::string> ChooseFileToOpen(HWND owner, const char* title,
                                            const FileFilters& filters,
                                            const char* defaultExtension);
// A file to write, chosen in the system's save dialog (which asks before
// replacing one), offering name first; nothing when cancelled.
std::optional<std::string> ChooseFileToSave(HWND owner, const char* title, const std::string& name,
                                            const FileFilters& filters,
                                            const char* defaultExtension);

}  // namespace vorobsl
