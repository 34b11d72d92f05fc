/*
 * Holds the Win32 helpers the windows share: readying the common controls and the icon,
 * registering classes, scaling for DPI, making fonts, placing a window on its monitor, running the
 * message loop, converting between UTF-8 and UTF-16 for window text, and the OK/Cancel and file
 * dialogs. The functions keep no state of their own. Window text is always set and read through
 * the wide API, with Wide and Utf8 converting at the edge. The open and save dialogs share one
 * routine that builds the filter list and the file buffer.
 */
#include "app/win32/window_kit.h"

#include <commctrl.h>
#include <commdlg.h>

#include "app/win32/resources.h"

namespace vorobsl {

HICON StartWindowProgram(HINSTANCE instance, DWORD classes) {
  INITCOMMONCONTROLSEX controls{sizeof controls, classes};
  InitCommonControlsEx(&controls);
  return static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(kProductIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

void RegisterWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HICON icon,
                         int background) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background given as a system colour must be the COLOR_ index plus one, cast to a
  // brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
  windowClass.lpszClassName = name;
  RegisterClassExA(&windowClass);  // fails harmlessly when a former window registered it
}

int Scaled(int pixels, UINT dpi) {
  // MulDiv rounds to the nearest pixel: 10 design pixels at 144 DPI give 15.
  return MulDiv(pixels, static_cast<int>(dpi), kDesignDpi);
}

HFONT MakeFont(const char* face, bool bold, int pixels) {
  // A negative height asks for the character height rather than the cell height, so pixels is the
  // size of the letters themselves.
  return CreateFontA(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, face);
}

HFONT SystemMessageFont(UINT dpi, bool bold, int percent) {
  // The call knows the wide record only.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The metrics come at the given dpi rather than the process's own, so a window on a second
  // monitor gets its own scale.
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  LOGFONTW font = metrics.lfMessageFont;
  // lfHeight is usually negative and MulDiv keeps the sign: -12 at 150 percent gives -18.
  font.lfHeight = MulDiv(font.lfHeight, percent, 100);
  if (bold) font.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&font);
}

UINT FollowDpiChange(HWND window, WPARAM wParam, LPARAM lParam) {
  const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The high word carries the new vertical DPI, which Windows keeps equal to the horizontal one.
  return HIWORD(wParam);
}

RECT WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

void CentreOnWorkArea(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const RECT work = WorkArea(window);
  // A frame 800 wide on a work area from 0 to 1920 lands at left 560; a frame wider than the area
  // gets a negative offset and overhangs both sides.
  SetWindowPos(window, nullptr,
               work.left + (work.right - work.left - (frame.right - frame.left)) / 2,
               work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int RunMessageLoop(const std::function<bool(MSG*)>& keyboard) {
  MSG message{};
  // GetMessage gives 0 for WM_QUIT and -1 on error, and both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // A message the keyboard handler consumed is neither translated nor dispatched.
    if (keyboard(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // After WM_QUIT, wParam holds the code passed to PostQuitMessage.
  return static_cast<int>(message.wParam);
}

std::wstring Wide(const std::string& utf8) {
  // A zero length is an error for the conversion call, so empty input returns before it.
  if (utf8.empty()) return L"";
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. Passing the size explicitly means no terminator is counted.
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return "";
  const int size = static_cast<int>(wide.size());
  std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr,
                                                           0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                      nullptr, nullptr);
  return utf8;
}

void SetUtf8Text(HWND window, const std::string& utf8) {
  SetWindowTextW(window, Wide(utf8).c_str());
}

std::string Utf8Text(HWND window) {
  // The extra character is room for the terminator GetWindowText writes. The resize then drops it.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

bool AskOkCancel(HWND owner, const Message& question) {
  return MessageBoxA(owner, question.text.c_str(), question.title.c_str(),
                     MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

namespace {

std::optional<std::string> ChooseFile(HWND owner, const char* title, const std::string& name,
                                      const FileFilters& filters, const char* defaultExtension,
                                      bool save) {
  // The dialog reads pairs of null-terminated strings ended by an empty one, for example "Firmware
  // (*.txt)\0*.txt\0\0".
  std::string filter;
  for (const auto& [label, pattern] : filters) {
    filter += label + " (" + pattern + ")";
    filter += '\0';
    filter += pattern;
    filter += '\0';
  }
  filter += '\0';
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  char file[MAX_PATH] = {};
  // Leaves room for the terminator; a longer name is cut short.
  name.copy(file, MAX_PATH - 1);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder;
  dialog.lpstrTitle = title;
  dialog.lpstrDefExt = defaultExtension;
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  // Cancelling and failing both return false, and both give nothing.
  if (!(save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog))) return std::nullopt;
  return std::string(file);
}

}  // namespace

std::optional<std::string> ChooseFileToOpen(HWND owner, const char* title,
                                            const FileFilters& filters,
                                            const char* defaultExtension) {
  return ChooseFile(owner, title, "", filters, defaultExtension, false);
}

std::optional<std::string> ChooseFileToSave(HWND owner, const char* title, const std::string& name,
                                            const FileFilters& filters,
                                            const char* defaultExtension) {
  return ChooseFile(owner, title, name, filters, defaultExtension, true);
}

}  // namespace vorobsl
