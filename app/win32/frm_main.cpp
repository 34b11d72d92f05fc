/*
 * Builds the Win32 main window from the form's design tables and passes its events on to form_.
 * Controls, menus and accelerators come from FormControls and FormMenus, and LayOut sizes them for
 * the window's DPI. WM_COMMAND ids map back to Control values by a fixed offset. Menu items keep
 * their visible, enabled and checked state in items_, so BuildMenus can rebuild the bar at any
 * time. An unseen TApplication window owns the main window and carries the task bar button. Tasks
 * posted from other threads arrive as PostedWork::kRunPosted and run in Handle.
 */
#include "app/win32/frm_main.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/win32/notice_box.h"
#include "app/win32/resources.h"
#include "app/win32/window_kit.h"

namespace vorobsl {

namespace {

constexpr const char* kWindowClass = "TfrmMain";
// The application's own window: never seen, it carries the application's
// title to the task bar and owns the main window.
constexpr const char* kApplicationClass = "TApplication";
// A fixed border with the system menu and the close box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr int kFirstControlId = 100;  // the WM_COMMAND id of a control or menu item
constexpr int kFirstTimerId = 1;
constexpr int kDropDownListHeight = 160;  // the open list below cbCommPort

// Ids are offsets: with kFirstControlId 100, the control whose enum value is 3 gets id 103;
// ControlOf undoes this, and Handle accepts only ids below CommandId(kNone).
int CommandId(Control control) {
  return kFirstControlId + static_cast<int>(control);
}

Control ControlOf(int commandId) {
  return static_cast<Control>(commandId - kFirstControlId);
}

// WM_TIMER subtracts kFirstTimerId again to get the form's Timer back.
UINT_PTR TimerId(Timer timer) {
  return kFirstTimerId + static_cast<UINT_PTR>(timer);
}

// "Ctrl+O", "F1": the accelerator that runs a menu item from the keyboard.
bool ParseShortcut(const char* shortcut, ACCEL* accel) {
  std::string keys = shortcut;
  accel->fVirt = FVIRTKEY;
  // A "Ctrl+" prefix adds FCONTROL and is cut off; what remains must be one letter or digit, or F1
  // to F12.
  if (keys.rfind("Ctrl+", 0) == 0) {
    accel->fVirt |= FCONTROL;
    keys = keys.substr(5);
  }
  // A single letter or digit becomes its upper-case virtual key, so "Ctrl+o" and "Ctrl+O" both
  // give 'O'; a lone "F" is taken here as the letter.
  if (keys.size() == 1 && std::isalnum(static_cast<unsigned char>(keys[0]))) {
    accel->key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(keys[0])));
    return true;
  }
  if (keys.size() >= 2 && keys[0] == 'F') {
    // atoi reads the number after F: "F10" gives 10 and key VK_F1 + 9, while "F13" or "Fx" (which
    // reads as 0) is refused and gives no accelerator.
    const int number = std::atoi(keys.c_str() + 1);
    if (number < 1 || number > 12) return false;
    accel->key = static_cast<WORD>(VK_F1 + number - 1);
    return true;
  }
  return false;
}

// Each Sound plays the system beep of the matching message box icon; any value outside the four
// cases beeps as an exclamation.
UINT BeepOf(Sound sound) {
  switch (sound) {
    case Sound::kHand:
      return MB_ICONHAND;
    case Sound::kExclamation:
      return MB_ICONEXCLAMATION;
    case Sound::kAsterisk:
      return MB_ICONASTERISK;
    case Sound::kQuestion:
      return MB_ICONQUESTION;
  }
  return MB_ICONEXCLAMATION;
}

}  // namespace

TfrmMain::TfrmMain(HINSTANCE instance, FormSetup setup)
    : form_(this, std::move(setup)), instance_(instance) {
  // The icon returned here serves both window classes and is destroyed in the destructor.
  icon_ = StartWindowProgram(instance_, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES);
  RegisterWindowClass(instance_, kWindowClass, WindowProc, icon_, COLOR_BTNFACE);
  RegisterWindowClass(instance_, kApplicationClass, ApplicationProc, icon_, COLOR_BTNFACE);

  // Of no size, so never seen; shown with the main window, it has the task
  // bar's button, which the windows it owns have not.
  application_ = CreateWindowExA(0, kApplicationClass, kDesignApplicationTitle,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, nullptr, nullptr,
                                 instance_, this);
  // Passing this as creation data lets WindowProc set window_ already at WM_NCCREATE, so messages
  // sent during creation reach Handle with window_ valid.
  window_ =
      CreateWindowExA(kExStyle, kWindowClass, kDesignCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      kClientWidth, kClientHeight, application_, nullptr, instance_, this);
  // Posted tasks run from this window's queue (kRunPosted in Handle), so posted_ is bound to the
  // window as soon as it exists.
  posted_.SetWindow(window_);
  // Controls are created at size 0 and placed by LayOut at this DPI. LayOut runs after BuildMenus
  // because it measures the client area under the menu bar.
  dpi_ = GetDpiForWindow(window_);
  BuildControls();
  BuildMenus();
  BuildAccelerators();
  LayOut();
  CentreOnWorkArea(window_);
  // Keyboard users see where the focus is from the start, not after a first Tab.
  SendMessageA(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

TfrmMain::~TfrmMain() {
  // The windows are destroyed before the fonts and icons they display are freed.
  if (window_ != nullptr) DestroyWindow(window_);
  if (application_ != nullptr) DestroyWindow(application_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  DeleteObject(font_);
  DeleteObject(boldFont_);
  if (picture_ != nullptr) DestroyIcon(picture_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

int TfrmMain::Scaled(int pixels) const {
  return vorobsl::Scaled(pixels, dpi_);
}

void TfrmMain::BuildControls() {
  std::vector<std::pair<int, HWND>> tabStops;
  for (const ControlDesign& c : FormControls()) {
    // Panel1 only places its controls: they are the window's own children, so
    // their notifications reach the window.
    if (c.kind == ControlKind::kPanel) continue;
    // Tab stops are recorded with their tab order below, so the stacking order can be set from it.
    DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0) | (TabStop(c) ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    const char* windowClass = "STATIC";
    switch (c.kind) {
      case ControlKind::kPicture:
        style |= SS_ICON | SS_CENTERIMAGE;
        break;
      case ControlKind::kLabel:
        style |= (Wraps(c) ? SS_LEFT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX;
        break;
      case ControlKind::kDropDown:
        windowClass = "COMBOBOX";
        // A port the list cannot offer (a network port) is typed in.
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
        break;
      case ControlKind::kProgressBar:
        windowClass = PROGRESS_CLASSA;
        style |= PBS_SMOOTH;
        break;
      case ControlKind::kEdit:
        windowClass = "EDIT";
        style |= ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        windowClass = "BUTTON";
        // BS_NOTIFY: the window hears when a button takes or loses the focus.
        style |= BS_PUSHBUTTON | BS_NOTIFY;
        break;
      case ControlKind::kPanel:
        break;
    }
    // Each control's WM_COMMAND id is CommandId(c.id), which lets Handle map its notifications
    // back to the control.
    HWND widget =
        CreateWindowExA(exStyle, windowClass, c.text, style, 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(INT_PTR{CommandId(c.id)}), instance_, nullptr);
    widgets_[c.id] = widget;
    switch (c.kind) {
      case ControlKind::kProgressBar:
        // The bar's range is 0..100, the range UpdateView's SetProgress uses.
        SendMessageA(widget, PBM_SETRANGE32, 0, 100);
        SendMessageA(widget, PBM_SETPOS, 0, 0);
        break;
      case ControlKind::kEdit:
        // A maxLength of 0 leaves the edit's default limit.
        if (c.maxLength > 0) SendMessageA(widget, EM_LIMITTEXT, c.maxLength, 0);
        break;
      default:
        break;
    }
    if (c.tooltip[0] != '\0') {
      // Each tooltip has a window of its own. TTF_IDISHWND with TTF_SUBCLASS makes it watch the
      // control's mouse messages itself, so nothing has to relay them.
      HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 window_, nullptr, instance_, nullptr);
      TOOLINFOA tool{};
      tool.cbSize = TTTOOLINFOA_V1_SIZE;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = window_;
      tool.uId = reinterpret_cast<UINT_PTR>(widget);
      tool.lpszText = const_cast<char*>(c.tooltip);
      SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (TabStop(c)) tabStops.emplace_back(c.tabOrder, widget);
  }
  // Tab goes through the controls in their stacking order.
  std::sort(tabStops.begin(), tabStops.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  HWND previous = HWND_TOP;
  for (const auto& [order, widget] : tabStops) {
    // Each stop is placed just below the one before it, starting at the top. Tab orders 2, 0, 1
    // sort to 0, 1, 2 and are stacked in that order, which is the order GetNextDlgTabItem walks.
    SetWindowPos(widget, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = widget;
  }
  // No button has the focus yet, so Start is marked BS_DEFPUSHBUTTON at once.
  SetDefaultButton(Control::kBtnStart);
}

void TfrmMain::LayOut() {
  // The design's pixels are at 96 DPI: fonts, controls, the picture and the
  // window itself follow the monitor's scale.
  if (font_ != nullptr) DeleteObject(font_);
  if (boldFont_ != nullptr) DeleteObject(boldFont_);
  font_ = MakeFont(kFontFace, false, Scaled(kFontPixels));
  boldFont_ = MakeFont(kFontFace, true, Scaled(kFontPixels));
  const ControlDesign* panel = FindControl(Control::kPanel1);
  for (const ControlDesign& c : FormControls()) {
    HWND widget = Widget(c.id);
    if (widget == nullptr) continue;
    // A control on Panel1 is placed relative to the panel: a panel at left 8 with a control at
    // left 10 on it gives 18, before scaling.
    const int left = c.onPanel ? panel->left + c.left : c.left;
    const int top = c.onPanel ? panel->top + c.top : c.top;
    // A drop-down's window height includes its open list: a 21-pixel box gets 21 + 160 = 181.
    const int height = c.kind == ControlKind::kDropDown ? c.height + kDropDownListHeight : c.height;
    SendMessageA(widget, WM_SETFONT, reinterpret_cast<WPARAM>(c.bold ? boldFont_ : font_), FALSE);
    SetWindowPos(widget, nullptr, Scaled(left), Scaled(top), Scaled(c.width), Scaled(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // SetLabel sizes each label to its text in the new font.
    if (c.kind == ControlKind::kLabel) SetLabel(c.id, Text(c.id));
    if (c.kind == ControlKind::kPicture) {
      HICON old = picture_;
      // The icon is loaded at the scaled size so it is not stretched; the old one is destroyed
      // only after the control holds the new one.
      picture_ = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(kProductIcon),
                                               IMAGE_ICON, Scaled(c.width), Scaled(c.height), 0));
      SendMessageA(widget, STM_SETICON, reinterpret_cast<WPARAM>(picture_), 0);
      if (old != nullptr) DestroyIcon(old);
    }
  }
  RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  // Turns the designed client size into the frame size at this DPI; TRUE counts one row of menu
  // bar.
  AdjustWindowRectExForDpi(&frame, kStyle, TRUE, kExStyle, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The menu bar may wrap: keep the client area its designed size.
  RECT client{};
  GetClientRect(window_, &client);
  // If the bar wraps to two rows and the client area comes out 20 pixels short, the window grows
  // by those 20 pixels.
  if (client.bottom != Scaled(kClientHeight)) {
    SetWindowPos(window_, nullptr, 0, 0, width, height + Scaled(kClientHeight) - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

void TfrmMain::BuildMenus() {
  // items_ is filled from the design only once; later rebuilds keep the states that SetEnabled,
  // SetVisible and SetChecked stored.
  if (items_.empty()) {
    for (const MenuDesign& menu : FormMenus()) {
      for (const MenuItemDesign& item : menu.items) {
        // Separators (kNone) have no state.
        if (item.id != Control::kNone) items_[item.id] = {item.visible, item.enabled, false};
      }
    }
  }
  HMENU bar = CreateMenu();
  for (const MenuDesign& menuDesign : FormMenus()) {
    HMENU menu = CreatePopupMenu();
    for (const MenuItemDesign& item : menuDesign.items) {
      if (item.id == Control::kNone) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      const ItemState& state = items_.at(item.id);
      // A hidden item is left out of the menu entirely, which is why SetVisible rebuilds the whole
      // bar.
      if (!state.visible) continue;
      std::string caption = item.caption;
      // The tab puts the shortcut text in the menu's right-hand column; the key itself works
      // through the accelerator table.
      if (item.shortcut[0] != '\0') caption += std::string("\t") + item.shortcut;
      AppendMenuA(menu,
                  MF_STRING | (state.enabled ? MF_ENABLED : MF_GRAYED) |
                      (state.checked ? MF_CHECKED : MF_UNCHECKED),
                  CommandId(item.id), caption.c_str());
    }
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), menuDesign.caption);
  }
  HMENU old = GetMenu(window_);
  SetMenu(window_, bar);
  // The old bar is destroyed only after the window has the new one, never while it is still shown.
  if (old != nullptr) DestroyMenu(old);
  DrawMenuBar(window_);
}

void TfrmMain::BuildAccelerators() {
  std::vector<ACCEL> table;
  for (const MenuDesign& menu : FormMenus()) {
    for (const MenuItemDesign& item : menu.items) {
      ACCEL accel{};
      // An item whose shortcut ParseShortcut refuses gets no key. Keys are made even for hidden or
      // disabled items, and Handle filters those out.
      if (item.id == Control::kNone || !ParseShortcut(item.shortcut, &accel)) continue;
      accel.cmd = static_cast<WORD>(CommandId(item.id));
      table.push_back(accel);
    }
  }
  accelerators_ = CreateAcceleratorTableA(table.data(), static_cast<int>(table.size()));
}

void TfrmMain::SetLabel(Control label, const std::string& text) {
  // Sized to the new text before it is shown, then painted whole: a label
  // that grows keeps no stale strip of its old text.
  HWND widget = Widget(label);
  HDC dc = GetDC(widget);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(widget, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(widget, dc);
  const ControlDesign* design = FindControl(label);
  // One that wraps keeps its design's box.
  if (!Wraps(*design)) {
    // The height is at least the design's scaled height, so a one-line label never shrinks below
    // its box.
    SetWindowPos(widget, nullptr, 0, 0, size.cx, std::max<LONG>(size.cy, Scaled(design->height)),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowTextA(widget, text.c_str());
  InvalidateRect(widget, nullptr, TRUE);
}

HWND TfrmMain::Widget(Control control) const {
  const auto it = widgets_.find(control);
  // Panel1 is never created, so it and any unknown control give nullptr.
  return it != widgets_.end() ? it->second : nullptr;
}

void TfrmMain::Show(int showCommand) {
  // SW_SHOWNA shows the owner window, and so its task bar button, without taking activation from
  // the main window.
  ShowWindow(application_, SW_SHOWNA);
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  // FormShow and the first focus happen on the first Show only.
  if (shown_) return;
  shown_ = true;
  form_.FormShow();
  // The first focus is tab order 0's (the stacking order is the tab order),
  // or the next one's when Start is greyed out.
  if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) ::SetFocus(first);
}

int TfrmMain::Run() {
  return RunMessageLoop([this](MSG* message) { return Keyboard(message); });
}

bool TfrmMain::Keyboard(MSG* message) {
  // Once the window is destroyed, messages go on to normal dispatch.
  if (window_ == nullptr) return false;
  // Accelerators come first, so a shortcut is not taken by the focused control or by dialog
  // navigation.
  if (TranslateAcceleratorA(window_, accelerators_, message)) return true;
  // Tab, Enter (the default button) and Escape (Close), as in a dialog.
  return IsDialogMessageA(window_, message) != 0;
}

void TfrmMain::SetApplicationTitle(const std::string& title) {
  SetWindowTextA(application_, title.c_str());
}

void TfrmMain::SetText(Control control, const std::string& text) {
  HWND widget = Widget(control);
  if (widget == nullptr) return;
  const ControlDesign* design = FindControl(control);
  if (design != nullptr && design->kind == ControlKind::kLabel) {
    SetLabel(control, text);
  } else {
    SetWindowTextA(widget, text.c_str());
  }
}

std::string TfrmMain::Text(Control control) {
  HWND widget = Widget(control);
  if (widget == nullptr) return "";
  // The buffer has one extra character for the terminating null; it is then cut to the length
  // GetWindowTextA actually copied.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(widget)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(widget, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TfrmMain::SetEnabled(Control control, bool enabled) {
  // A control may be a menu item, a widget, or both, and each one found is updated. The stored
  // state lets Handle ignore accelerators for disabled items.
  if (const auto item = items_.find(control); item != items_.end()) {
    item->second.enabled = enabled;
    EnableMenuItem(GetMenu(window_), CommandId(control),
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
  if (HWND widget = Widget(control)) EnableWindow(widget, enabled);
}

void TfrmMain::SetVisible(Control control, bool visible) {
  if (const auto item = items_.find(control); item != items_.end()) {
    item->second.visible = visible;
    // A visibility change needs a rebuild, since hidden items are not in the menu at all.
    BuildMenus();
  }
  if (HWND widget = Widget(control)) ShowWindow(widget, visible ? SW_SHOWNA : SW_HIDE);
}

void TfrmMain::SetChecked(Control item, bool checked) {
  const auto state = items_.find(item);
  // Only menu items have a checked state; other controls are ignored.
  if (state == items_.end()) return;
  state->second.checked = checked;
  CheckMenuItem(GetMenu(window_), CommandId(item),
                MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void TfrmMain::SetFocus(Control control) {
  if (HWND widget = Widget(control)) ::SetFocus(widget);
}

void TfrmMain::SetDefaultButton(Control button) {
  defaultButton_ = button;
  const ControlDesign* focused = FindControl(FocusedControl());
  // While a button has the focus, that button stays marked; BN_KILLFOCUS marks the new default
  // later.
  if (focused == nullptr || focused->kind != ControlKind::kButton) MarkDefault(button);
}

void TfrmMain::MarkDefault(Control button) {
  // Enter presses the button marked so (IsDialogMessage): the focused button
  // while a button has the focus, as in a dialog, else the default one.
  for (const Control id : {Control::kBtnStart, Control::kBtnClose}) {
    // TRUE repaints the button so the heavier border moves at once.
    SendMessageA(Widget(id), BM_SETSTYLE, id == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

Control TfrmMain::FocusedControl() const {
  HWND focus = GetFocus();
  // A focus outside the window's own controls gives kNone.
  for (const auto& [id, widget] : widgets_) {
    if (widget == focus) return id;
  }
  return Control::kNone;
}

void TfrmMain::SetItems(Control list, const std::vector<std::string>& items, int selected) {
  HWND combo = Widget(list);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // A selected value of -1 leaves the box with no selection.
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void TfrmMain::SetPosition(Control bar, int position) {
  SendMessageA(Widget(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TfrmMain::ArmTimer(Timer timer) {
  // SetTimer with an id already in use replaces that timer, so arming again restarts the interval.
  SetTimer(window_, TimerId(timer), TimerInterval(timer), nullptr);
}

void TfrmMain::DisarmTimer(Timer timer) {
  KillTimer(window_, TimerId(timer));
}

void TfrmMain::SetWaitCursor(bool on) {
  // Kept so that WM_SETCURSOR holds the hourglass as the mouse moves; SetCursor alone would be
  // replaced at the next mouse move.
  waitCursor_ = on;
  SetCursor(LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

void TfrmMain::Beep(Sound sound) {
  MessageBeep(BeepOf(sound));
}

void TfrmMain::Alert(const Message& message) {
  MessageBoxA(window_, message.text.c_str(), message.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void TfrmMain::DismissBox() {
  // The box open over the window: both kinds take Cancel as their OK.
  const HWND box = GetLastActivePopup(window_);
  // GetLastActivePopup gives the window itself when nothing is open over it. The command is
  // posted, not sent, so the box ends from its own message loop.
  if (box != nullptr && box != window_) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
}

std::optional<std::string> TfrmMain::ChooseFile(const FileDialogDesign& dialog) {
  FileFilters filters;
  for (const FileFilter& f : dialog.filters)
    filters.emplace_back(f.label, f.pattern);
  return ChooseFileToOpen(window_, dialog.title, filters, dialog.defaultExtension);
}

void TfrmMain::Press(Control button) {
  HWND widget = Widget(button);
  // Enter and Escape reach here as IDOK and IDCANCEL; a hidden or disabled button is not pressed,
  // just as a click could not reach it.
  if (widget != nullptr && IsWindowEnabled(widget) && IsWindowVisible(widget)) {
    form_.Command(button);
  }
}

LRESULT CALLBACK TfrmMain::ApplicationProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = OwnerOf<TfrmMain>(window, message, lParam);
  switch (message) {
    case WM_ACTIVATE:
      // Its task bar button was pressed: the window it owns (or that
      // window's open box) is what the user wants.
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND popup = GetLastActivePopup(window);
        if (popup != window && IsWindowEnabled(popup)) SetActiveWindow(popup);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Close from the task bar: the main window decides.
      if (self != nullptr && self->window_ != nullptr) SendMessageA(self->window_, WM_CLOSE, 0, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TfrmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = OwnerOf<TfrmMain>(window, message, lParam);
  // Before WM_NCCREATE carries the creation data there is no owner, and messages get default
  // handling.
  if (message == WM_NCCREATE && self != nullptr) self->window_ = window;
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT TfrmMain::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // IsDialogMessage sends IDOK for Enter and IDCANCEL for Escape.
      if (id == IDOK) {
        Press(defaultButton_);
      } else if (id == IDCANCEL) {
        Press(Control::kBtnClose);
      } else if (id >= kFirstControlId && id < CommandId(Control::kNone)) {
        const Control control = ControlOf(id);
        if (const auto item = items_.find(control); item != items_.end()) {
          // An accelerator also reaches a hidden or disabled item.
          if (item->second.visible && item->second.enabled) form_.Command(control);
        } else if (control == Control::kCbCommPort) {
          if (code == CBN_DROPDOWN) form_.cbCommPortDropDown();
          if (code == CBN_SELCHANGE) {
            form_.cbCommPortChange(
                static_cast<int>(SendMessageA(Widget(control), CB_GETCURSEL, 0, 0)));
          }
          if (code == CBN_EDITCHANGE) {
            // Typed text beyond 511 characters is cut off, and the buffer stays null-terminated.
            char text[512] = {};
            GetWindowTextA(Widget(control), text, sizeof text);
            form_.cbCommPortEdit(text);
          }
        } else if (code == BN_CLICKED) {
          form_.Command(control);
        } else if (code == BN_SETFOCUS) {
          MarkDefault(control);
        } else if (code == BN_KILLFOCUS) {
          MarkDefault(defaultButton_);
        }
      }
      return 0;
    }
    case PostedWork::kRunPosted:
      posted_.RunAll();
      return 0;
    case DM_GETDEFID:
      // IsDialogMessage asks this to learn which button Enter presses.
      return MAKELRESULT(CommandId(defaultButton_), DC_HASDEFID);
    case WM_TIMER: {
      // Window timers repeat; the form's fire once per arming.
      const UINT_PTR id = wParam;
      KillTimer(window_, id);
      // Id 0 is not one of the form's timers and is only killed.
      if (id >= kFirstTimerId) form_.TimerFired(static_cast<Timer>(id - kFirstTimerId));
      return 0;
    }
    case WM_SETCURSOR:
      if (waitCursor_) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // Returning TRUE stops DefWindowProc from putting the class cursor back.
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // closed_ keeps FormClose from running twice; when CloseQuery refuses, the window stays
      // open.
      if (closed_ || !form_.CloseQuery()) return 0;
      closed_ = true;
      form_.FormClose();
      DestroyWindow(window_);
      return 0;
    case WM_DPICHANGED:
      // LayOut rebuilds the fonts and sizes at the new DPI that FollowDpiChange returns.
      dpi_ = FollowDpiChange(window_, wParam, lParam);
      LayOut();
      return 0;
    case WM_DESTROY:
      // With window_ null, Keyboard lets messages through and the destructor does not destroy the
      // window again.
      window_ = nullptr;
      posted_.WindowGone();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace vorobsl
