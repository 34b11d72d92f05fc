/*
 * Shows a modal notice dialog built from an in-memory template with no controls. ShowNoticeBox
 * passes a Box holding the owner and the message to DialogBoxIndirectParamA. NoticeProc stores
 * that Box in the dialog's DWLP_USER slot on WM_INITDIALOG, and LayOut then creates the icon, a
 * read-only multi-line edit and an OK button at the dialog's DPI. The text is measured with the
 * message font to find its natural width, which is capped at a share of the monitor's work area
 * and then wrapped. If the wrapped height is more than the work area leaves after caption, margins
 * and button, the edit gets a scroll bar instead of growing.
 */
#include "app/win32/notice_box.h"

#include "app/win32/window_kit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorobsl {

namespace {

// The design's spacing at 96 DPI.
constexpr int kMargin = 11;
// Used both between the icon and the text and between the text and the OK button.
constexpr int kGap = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// Of the work area, what the text may take across.
constexpr int kTextWidthPercent = 60;
// Child ids given at creation; NoticeProc reacts only to IDOK and IDCANCEL, so these only need to
// differ from those two.
constexpr int kTextId = 100;
constexpr int kIconId = 101;

// The system's icon of a notice's kind; null for a notice without one.
LPCSTR IconOf(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::kWarning:
      return IDI_WARNING;
    case NoticeKind::kError:
      return IDI_ERROR;
    case NoticeKind::kInformation:
      return IDI_INFORMATION;
    case NoticeKind::kQuestion:
      return IDI_QUESTION;
    // A plain notice falls through to null, and LayOut then starts the text at the left margin
    // with no icon and no minimum height.
    case NoticeKind::kPlain:
      break;
  }
  return nullptr;
}

// An edit box breaks lines at "\r\n" only.
std::string EditText(const std::string& text) {
  // Each '\n' gets a '\r' inserted before it, so "a\nb" becomes "a\r\nb" and the edit shows two
  // lines.
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// State shared between ShowNoticeBox and the dialog procedure through DWLP_USER: owner and message
// come from the caller, font and icon are filled in by LayOut. The icon is loaded LR_SHARED, so
// WM_DESTROY frees only the font.
struct Box {
  HWND owner;
  const Message* message;
  HFONT font = nullptr;
  HICON icon = nullptr;
};

// Places everything at the dialog's DPI: the whole text where the work area
// has room for it, a scroll bar where it has not.
void LayOut(HWND dialog, Box* box) {
  // Every design constant below goes through scaled at this DPI, so the layout matches the monitor
  // the dialog is on.
  const UINT dpi = GetDpiForWindow(dialog);
  const auto scaled = [dpi](int pixels) { return Scaled(pixels, dpi); };

  box->font = SystemMessageFont(dpi);

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The work area is taken from the owner's monitor when there is an owner, otherwise from the
  // dialog's own.
  GetMonitorInfoA(
      MonitorFromWindow(box->owner != nullptr ? box->owner : dialog, MONITOR_DEFAULTTONEAREST),
      &monitor);
  const RECT work = monitor.rcWork;

  const std::string text = EditText(box->message->text);
  HDC dc = GetDC(dialog);
  const HGDIOBJ previous = SelectObject(dc, box->font);
  // Measuring into a zero-width rectangle without DT_WORDBREAK gives the width of the longest
  // line, broken only at line ends.
  RECT natural{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &natural,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  // Worked example: on a 1920-pixel-wide work area the cap is 1920 × 60 / 100 = 1152, so a
  // 1500-pixel line wraps at 1152 while a 400-pixel text keeps its 400.
  const int textWidth =
      std::min<int>(natural.right, (work.right - work.left) * kTextWidthPercent / 100);
  RECT wrapped{0, 0, textWidth, 0};
  // The second measure wraps at the chosen width and gives the height the whole text needs in
  // wrapped.bottom.
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &wrapped,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);

  const int iconSize = GetSystemMetricsForDpi(SM_CXICON, dpi);
  const LPCSTR iconName = IconOf(box->message->kind);
  const int textLeft = scaled(kMargin) + (iconName != nullptr ? iconSize + scaled(kGap) : 0);
  const int scrollBar = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
  const int buttonHeight = scaled(kButtonHeight);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
  // chrome is every vertical pixel that is not text: caption and borders from
  // AdjustWindowRectExForDpi, top and bottom margins, the gap and the button. room is what the
  // work area leaves for the text.
  const int chrome = (frame.bottom - frame.top) + 2 * scaled(kMargin) + scaled(kGap) + buttonHeight;
  const int room = (work.bottom - work.top) - chrome;
  const bool scrolls = wrapped.bottom > room;
  // The text area is never shorter than the icon. When scrolling it is room, so the whole window,
  // frame included, is as tall as the work area unless the icon is taller still.
  const int textHeight = std::max(scrolls ? room : static_cast<int>(wrapped.bottom),
                                  iconName != nullptr ? iconSize : 0);
  // Wide enough for icon, text and any scroll bar, but never narrower than the OK button plus a
  // margin, and a right margin is added on top.
  const int clientWidth = std::max(textLeft + textWidth + (scrolls ? scrollBar : 0),
                                   scaled(kButtonWidth) + scaled(kMargin)) +
                          scaled(kMargin);
  const int clientHeight = 2 * scaled(kMargin) + textHeight + scaled(kGap) + buttonHeight;

  if (iconName != nullptr) {
    // LR_SHARED leaves the icon owned by the system, which is why only the font is deleted on
    // WM_DESTROY.
    box->icon = static_cast<HICON>(
        LoadImageA(nullptr, iconName, IMAGE_ICON, iconSize, iconSize, LR_SHARED));
    HWND picture = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON,
                                   scaled(kMargin), scaled(kMargin), iconSize, iconSize, dialog,
                                   reinterpret_cast<HMENU>(INT_PTR{kIconId}), nullptr, nullptr);
    SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(box->icon), 0);
  }
  HWND edit = CreateWindowExA(
      0, "EDIT", text.c_str(),
      WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | (scrolls ? WS_VSCROLL : 0), textLeft,
      scaled(kMargin), textWidth + (scrolls ? scrollBar : 0), textHeight, dialog,
      reinterpret_cast<HMENU>(INT_PTR{kTextId}), nullptr, nullptr);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(box->font), FALSE);
  // Zero inner margins, so the edit wraps at the same width DrawTextA measured.
  SendMessageA(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  // OK sits in the bottom-right corner, one margin in from the right and bottom edges.
  HWND ok = CreateWindowExA(
      0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
      clientWidth - scaled(kMargin) - scaled(kButtonWidth),
      clientHeight - scaled(kMargin) - buttonHeight, scaled(kButtonWidth), buttonHeight, dialog,
      reinterpret_cast<HMENU>(INT_PTR{IDOK}), nullptr, nullptr);
  SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(box->font), FALSE);

  // Centred over the owner, and wholly on its monitor.
  RECT whole{0, 0, clientWidth, clientHeight};
  AdjustWindowRectExForDpi(&whole, style, FALSE, exStyle, dpi);
  const int width = whole.right - whole.left;
  const int height = whole.bottom - whole.top;
  RECT over = work;
  // Without an owner, the centre is taken from the work area itself.
  if (box->owner != nullptr) GetWindowRect(box->owner, &over);
  // The clamp keeps the window inside the work area. The max keeps the upper bound at or above the
  // lower one, so a window wider than the work area sits at its left edge.
  const int left = std::clamp<int>((over.left + over.right - width) / 2, work.left,
                                   std::max<int>(work.left, work.right - width));
  const int top = std::clamp<int>((over.top + over.bottom - height) / 2, work.top,
                                  std::max<int>(work.top, work.bottom - height));
  SetWindowPos(dialog, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE);
  SetFocus(ok);
}

INT_PTR CALLBACK NoticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that come before WM_INITDIALOG find DWLP_USER still zero, so box is null until then;
  // the WM_DESTROY test depends on this.
  auto* box = reinterpret_cast<Box*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      box = reinterpret_cast<Box*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, box->message->title.c_str());
      LayOut(dialog, box);
      return FALSE;  // the focus is set: on OK
    case WM_COMMAND:
      // Enter, Escape and the close box arrive as IDOK or IDCANCEL, and both end the dialog;
      // ShowNoticeBox ignores the result.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDOK);
      return TRUE;
    case WM_DESTROY:
      if (box != nullptr && box->font != nullptr) DeleteObject(box->font);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowNoticeBox(HWND owner, const Message& message) {
  // An empty template: the controls are made at the dialog's DPI when it starts.
  std::vector<WORD> dialogTemplate(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  auto* head = reinterpret_cast<DLGTEMPLATE*>(dialogTemplate.data());
  head->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // box lives on this stack frame, and DialogBoxIndirectParamA returns only once the dialog is
  // gone, so the pointer NoticeProc keeps stays valid.
  Box box{owner, &message};
  DialogBoxIndirectParamA(GetModuleHandleA(nullptr), head, owner, NoticeProc,
                          reinterpret_cast<LPARAM>(&box));
}

}  // namespace vorobsl
