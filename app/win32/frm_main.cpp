#include "app/win32/frm_main.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/win32/resources.h"

namespace vorobsl {

namespace {

constexpr const char* kWindowClass = "TfrmMain";
constexpr int kFirstControlId = 100;  // the WM_COMMAND id of a control or menu item
constexpr int kFirstTimerId = 1;
constexpr int kDropDownListHeight = 160;  // the open list below cbCommPort
// Tells the window that the update's thread has posted a task.
constexpr UINT kRunPosted = WM_APP + 1;

int CommandId(Control control) {
  return kFirstControlId + static_cast<int>(control);
}

Control ControlOf(int commandId) {
  return static_cast<Control>(commandId - kFirstControlId);
}

UINT_PTR TimerId(Timer timer) {
  return kFirstTimerId + static_cast<UINT_PTR>(timer);
}

HFONT MakeFont(bool bold) {
  return CreateFontA(-kFontPixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, kFontFace);
}

// "Ctrl+O", "F1": the accelerator that runs a menu item from the keyboard.
bool ParseShortcut(const char* shortcut, ACCEL* accel) {
  std::string keys = shortcut;
  accel->fVirt = FVIRTKEY;
  if (keys.rfind("Ctrl+", 0) == 0) {
    accel->fVirt |= FCONTROL;
    keys = keys.substr(5);
  }
  if (keys.size() == 1 && std::isalnum(static_cast<unsigned char>(keys[0]))) {
    accel->key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(keys[0])));
    return true;
  }
  if (keys.size() >= 2 && keys[0] == 'F') {
    const int number = std::atoi(keys.c_str() + 1);
    if (number < 1 || number > 12) return false;
    accel->key = static_cast<WORD>(VK_F1 + number - 1);
    return true;
  }
  return false;
}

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
    case NoticeKind::kPlain:
      break;
  }
  return nullptr;
}

}  // namespace

TfrmMain::TfrmMain(HINSTANCE instance, FormSetup setup)
    : form_(this, std::move(setup)), instance_(instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  icon_ = static_cast<HICON>(
      LoadImageA(instance_, MAKEINTRESOURCEA(kProductIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = icon_;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExA(&windowClass);

  // A fixed border with the system menu and the close box only.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, style, TRUE);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kWindowClass, kDesignCaption, style,
                            work.left + (work.right - work.left - width) / 2,
                            work.top + (work.bottom - work.top - height) / 2, width, height,
                            nullptr, nullptr, instance_, this);
  postTo_ = window_;
  font_ = MakeFont(false);
  boldFont_ = MakeFont(true);
  BuildControls();
  BuildMenus();
  BuildAccelerators();
  // The menu bar may wrap: keep the client area its designed size.
  RECT client{};
  GetClientRect(window_, &client);
  if (client.bottom != kClientHeight) {
    SetWindowPos(window_, nullptr, 0, 0, width, height + kClientHeight - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
}

TfrmMain::~TfrmMain() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
  DeleteObject(font_);
  DeleteObject(boldFont_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

void TfrmMain::BuildControls() {
  const ControlDesign* panel = FindControl(Control::kPanel1);
  std::vector<std::pair<int, HWND>> tabStops;
  for (const ControlDesign& c : FormControls()) {
    // Panel1 only places its controls: they are the window's own children, so
    // their notifications reach the window.
    if (c.kind == ControlKind::kPanel) continue;
    const int left = c.onPanel ? panel->left + c.left : c.left;
    const int top = c.onPanel ? panel->top + c.top : c.top;
    DWORD style = WS_CHILD | (c.visible ? WS_VISIBLE : 0) | (c.tabOrder >= 0 ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    const char* windowClass = "STATIC";
    int height = c.height;
    switch (c.kind) {
      case ControlKind::kPicture:
        style |= SS_ICON | SS_CENTERIMAGE;
        break;
      case ControlKind::kLabel:
        style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
        break;
      case ControlKind::kDropDown:
        windowClass = "COMBOBOX";
        style |= CBS_DROPDOWNLIST | WS_VSCROLL;
        height += kDropDownListHeight;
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
        style |= BS_PUSHBUTTON;
        break;
      case ControlKind::kPanel:
        break;
    }
    HWND widget =
        CreateWindowExA(exStyle, windowClass, c.text, style, left, top, c.width, height, window_,
                        reinterpret_cast<HMENU>(INT_PTR{CommandId(c.id)}), instance_, nullptr);
    SendMessageA(widget, WM_SETFONT, reinterpret_cast<WPARAM>(c.bold ? boldFont_ : font_), FALSE);
    widgets_[c.id] = widget;
    switch (c.kind) {
      case ControlKind::kPicture:
        SendMessageA(widget, STM_SETICON,
                     reinterpret_cast<WPARAM>(LoadImageA(instance_, MAKEINTRESOURCEA(kProductIcon),
                                                         IMAGE_ICON, c.width, c.height, 0)),
                     0);
        break;
      case ControlKind::kLabel:
        SetLabel(c.id, c.text);
        break;
      case ControlKind::kProgressBar:
        SendMessageA(widget, PBM_SETRANGE32, 0, 100);
        SendMessageA(widget, PBM_SETPOS, 0, 0);
        break;
      case ControlKind::kEdit:
        if (c.maxLength > 0) SendMessageA(widget, EM_LIMITTEXT, c.maxLength, 0);
        break;
      default:
        break;
    }
    if (c.tooltip[0] != '\0') {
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
    if (c.tabOrder >= 0) tabStops.emplace_back(c.tabOrder, widget);
  }
  // Tab goes through the controls in their stacking order.
  std::sort(tabStops.begin(), tabStops.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  HWND previous = HWND_TOP;
  for (const auto& [order, widget] : tabStops) {
    SetWindowPos(widget, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = widget;
  }
  SetDefaultButton(Control::kBtnStart);
}

void TfrmMain::BuildMenus() {
  if (items_.empty()) {
    for (const MenuDesign& menu : FormMenus()) {
      for (const MenuItemDesign& item : menu.items) {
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
      if (!state.visible) continue;
      std::string caption = item.caption;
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
  if (old != nullptr) DestroyMenu(old);
  DrawMenuBar(window_);
}

void TfrmMain::BuildAccelerators() {
  std::vector<ACCEL> table;
  for (const MenuDesign& menu : FormMenus()) {
    for (const MenuItemDesign& item : menu.items) {
      ACCEL accel{};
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
  SetWindowPos(widget, nullptr, 0, 0, size.cx, std::max<LONG>(size.cy, 13),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextA(widget, text.c_str());
  InvalidateRect(widget, nullptr, TRUE);
}

HWND TfrmMain::Widget(Control control) const {
  const auto it = widgets_.find(control);
  return it != widgets_.end() ? it->second : nullptr;
}

void TfrmMain::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  if (shown_) return;
  shown_ = true;
  form_.FormShow();
}

int TfrmMain::Run() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0)
    Dispatch(&message);
  return static_cast<int>(message.wParam);
}

void TfrmMain::Dispatch(MSG* message) {
  if (window_ != nullptr) {
    if (TranslateAcceleratorA(window_, accelerators_, message)) return;
    // Tab, Enter (the default button) and Escape (Close), as in a dialog.
    if (IsDialogMessageA(window_, message)) return;
  }
  TranslateMessage(message);
  DispatchMessageA(message);
}

void TfrmMain::SetCaption(const std::string& caption) {
  SetWindowTextA(window_, caption.c_str());
}

void TfrmMain::SetApplicationTitle(const std::string&) {
  // The task bar shows a Win32 program's window caption; there is no
  // application title apart from it.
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
  std::string text(static_cast<size_t>(GetWindowTextLengthA(widget)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(widget, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TfrmMain::SetEnabled(Control control, bool enabled) {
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
    BuildMenus();
  }
  if (HWND widget = Widget(control)) ShowWindow(widget, visible ? SW_SHOWNA : SW_HIDE);
}

void TfrmMain::SetChecked(Control item, bool checked) {
  const auto state = items_.find(item);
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
  for (const Control id : {Control::kBtnStart, Control::kBtnClose}) {
    SendMessageA(Widget(id), BM_SETSTYLE, id == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void TfrmMain::SetItems(Control list, const std::vector<std::string>& items, int selected) {
  HWND combo = Widget(list);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void TfrmMain::SetPosition(Control bar, int position) {
  SendMessageA(Widget(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TfrmMain::ArmTimer(Timer timer) {
  SetTimer(window_, TimerId(timer), TimerInterval(timer), nullptr);
}

void TfrmMain::DisarmTimer(Timer timer) {
  KillTimer(window_, TimerId(timer));
}

void TfrmMain::SetWaitCursor(bool on) {
  waitCursor_ = on;
  SetCursor(LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

void TfrmMain::Beep(Sound sound) {
  MessageBeep(BeepOf(sound));
}

void TfrmMain::Notice(const Message& message) {
  // The icon of its kind without the system box's own sound: the form has beeped.
  MSGBOXPARAMSA box{};
  box.cbSize = sizeof box;
  box.hwndOwner = window_;
  box.lpszText = message.text.c_str();
  box.lpszCaption = message.title.c_str();
  box.dwStyle = MB_OK | MB_TOPMOST | MB_SETFOREGROUND;
  if (const LPCSTR icon = IconOf(message.kind)) {
    box.dwStyle |= MB_USERICON;
    box.lpszIcon = icon;
  }
  MessageBoxIndirectA(&box);
}

bool TfrmMain::Confirm(const Message& question) {
  return MessageBoxA(window_, question.text.c_str(), question.title.c_str(),
                     MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

void TfrmMain::Alert(const Message& message) {
  MessageBoxA(window_, message.text.c_str(), message.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::optional<std::string> TfrmMain::ChooseFile(const FileDialogDesign& dialog) {
  std::string filter;
  for (const FileFilter& f : dialog.filters) {
    filter += std::string(f.label) + " (" + f.pattern + ")";
    filter += '\0';
    filter += f.pattern;
    filter += '\0';
  }
  filter += '\0';
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  char file[MAX_PATH] = {};
  OPENFILENAMEA open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = window_;
  open.lpstrFilter = filter.c_str();
  open.lpstrFile = file;
  open.nMaxFile = MAX_PATH;
  open.lpstrInitialDir = folder;
  open.lpstrTitle = dialog.title;
  open.lpstrDefExt = dialog.defaultExtension;
  open.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameA(&open)) return std::nullopt;
  return std::string(file);
}

void TfrmMain::Post(std::function<void()> task) {
  {
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  PostMessageA(postTo_, kRunPosted, 0, 0);
}

void TfrmMain::RunPosted() {
  // One at a time: a task may open a box whose own loop runs the next ones.
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(postedMutex_);
      if (posted_.empty()) return;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
  }
}

void TfrmMain::Close() {
  SendMessageA(window_, WM_CLOSE, 0, 0);
}

void TfrmMain::Press(Control button) {
  HWND widget = Widget(button);
  if (widget != nullptr && IsWindowEnabled(widget) && IsWindowVisible(widget)) {
    form_.Command(button);
  }
}

LRESULT CALLBACK TfrmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TfrmMain*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<TfrmMain*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT TfrmMain::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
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
        } else if (code == BN_CLICKED) {
          form_.Command(control);
        }
      }
      return 0;
    }
    case kRunPosted:
      RunPosted();
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(CommandId(defaultButton_), DC_HASDEFID);
    case WM_TIMER: {
      // Window timers repeat; the form's fire once per arming.
      const UINT_PTR id = wParam;
      KillTimer(window_, id);
      if (id >= kFirstTimerId) form_.TimerFired(static_cast<Timer>(id - kFirstTimerId));
      return 0;
    }
    case WM_SETCURSOR:
      if (waitCursor_) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (closed_ || !form_.CloseQuery()) return 0;
      closed_ = true;
      form_.FormClose();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace vorobsl
