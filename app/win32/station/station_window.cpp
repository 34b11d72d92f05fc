/*
 * Draws the production station's window: a row of controls built from kControls, a custom child
 * view where each adapter is a painted tile, and a separate report window holding a list view.
 * form_ is given this window at construction. The public setters such as SetText, ShowTile and
 * ShowReport update controls and tiles, and Handle passes button clicks back to form_.Command.
 * Work from other threads reaches the window's thread through posted_ and kRunPosted. The three
 * window procedures find this object with OwnerOf from the pointer passed to CreateWindowExA.
 * LayOut remakes fonts and places everything on size or DPI changes, and PaintTiles records what
 * it drew in painted_.
 */
#include "app/win32/station/station_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/win32/notice_box.h"
#include "app/win32/window_kit.h"

namespace vorobsl {

namespace {

constexpr const char* kWindowClass = "VoroBSLStation";
constexpr const char* kTilesClass = "VoroBSLStationTiles";
constexpr const char* kReportClass = "VoroBSLStationReport";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr int kFirstControlId = 100;  // the WM_COMMAND id of a control

// The design, in pixels at 96 DPI.
constexpr int kMargin = 10;
constexpr int kTileColumns = 4;  // across the window as it opens
constexpr int kTileWidth = 210;
constexpr int kTileHeight = 104;
constexpr int kTileGap = 12;
constexpr int kTilePadding = 8;
constexpr int kTileCorner = 12;
constexpr int kBarHeight = 14;
constexpr int kButtonHeight = 27;
// 4 × (210 + 12) + 40 = 928 pixels across at 96 DPI.
constexpr int kClientWidth = kTileColumns * (kTileWidth + kTileGap) + 40;
constexpr int kClientHeight = 560;
constexpr int kReportRowsShown = 16;  // at most; at least kReportRowsLeast
constexpr int kReportRowsLeast = 4;
constexpr int kScreenPercent = 90;  // of the work area a window may take
// The report window's children: none IDOK or IDCANCEL but its Close.
constexpr int kReportPath = 101;
constexpr int kReportTable = 102;
constexpr int kReportExport = 103;
constexpr int kScrollLine = 24;
constexpr int kLargePercent = 140;  // the counts, read across the bench

constexpr COLORREF kTileBorder = RGB(0x8a, 0x90, 0x99);
constexpr COLORREF kBarColour = RGB(0x38, 0x75, 0xd7);
constexpr COLORREF kText = RGB(0x10, 0x10, 0x10);
constexpr COLORREF kUnpluggedText = RGB(0x70, 0x70, 0x70);

// Handle compares a WM_COMMAND id with this to tell which design row was clicked.
int CommandId(StationControl control) {
  return kFirstControlId + static_cast<int>(control);
}

// TileBackground gives 0xRRGGBB, which is split into bytes for RGB; for example 0x123456 becomes
// RGB(0x12, 0x34, 0x56).
COLORREF Background(Tone tone) {
  const uint32_t rgb = TileBackground(tone);
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// A row of kControls. BuildControls creates one window per row, and Handle forwards clicks only
// for rows with command set, so the check boxes and labels never reach form_.Command.
struct ControlDesign {
  StationControl id;
  const char* windowClass;
  DWORD style;
  const char* text;
  bool command;  // a button whose click the form handles
};

// In tab order.
constexpr ControlDesign kControls[] = {
    {StationControl::kStart, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, "Start", true},
    {StationControl::kReport, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Today's Report", true},
    {StationControl::kChooseFirmware, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Choose Firmware...",
     true},
    {StationControl::kForce, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP,
     "Update instruments already up to date", false},
    {StationControl::kAnswerYes, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP,
     "Answer OK to every question (never to a choice between instruments)", false},
    {StationControl::kFirmware, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, "", false},
    {StationControl::kCounts, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, "", false},
    {StationControl::kStatus, "STATIC", SS_LEFT | SS_NOPREFIX, "", false},
};

// What fits of text in width, cut at its start: the end of a long port name
// tells adapters apart.
std::wstring FitFromTheRight(HDC dc, const std::wstring& text, int width) {
  // Example: if "COM12" is too wide, it tries "...OM12", then "...M12" and so on, keeping the
  // longest tail that fits. If even the last character with "..." is too wide, only "..." is
  // shown.
  const auto across = [dc](const std::wstring& t) {
    SIZE size{};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
    return size.cx;
  };
  if (across(text) <= width) return text;
  for (size_t cut = 1; cut < text.size(); ++cut) {
    const std::wstring shown = L"..." + text.substr(cut);
    if (across(shown) <= width) return shown;
  }
  return L"...";
}

// A line of a tile, in UTF-8 as the form gives it.
void DrawLine(HDC dc, const std::string& text, RECT* box, UINT format) {
  // Length -1 makes DrawTextW measure up to the zero the converted string ends with.
  DrawTextW(dc, Wide(text).c_str(), -1, box, format | DT_NOPREFIX);
}

}  // namespace

StationWindow::StationWindow(HINSTANCE instance, StationFormSetup setup)
    : form_(this, std::move(setup)), instance_(instance) {
  // List-view classes are asked for here along with the standard ones because the report window
  // uses a list view.
  icon_ = StartWindowProgram(instance_, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES);
  RegisterWindowClass(instance_, kWindowClass, WindowProc, icon_, COLOR_BTNFACE);
  RegisterWindowClass(instance_, kReportClass, ReportProc, icon_, COLOR_BTNFACE);
  RegisterWindowClass(instance_, kTilesClass, TilesProc, icon_, COLOR_WINDOW);

  // this is the creation parameter, which lets the procedures find the object; WindowProc sets
  // window_ from WM_NCCREATE on, before this call returns.
  window_ = CreateWindowExA(kExStyle, kWindowClass, "", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            kClientWidth, kClientHeight, nullptr, nullptr, instance_, this);
  // Set before anything can post, as PostedWork requires.
  posted_.SetWindow(window_);
  dpi_ = GetDpiForWindow(window_);
  BuildControls();
  // Four tiles wide where the screen holds them, never wider than it (a
  // monitor at 150 % or 200 % has fewer pixels to give).
  RECT frame{0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  // The frame is added at the window's DPI, and each side of the result is capped at the work area
  // so the window never opens larger than the screen.
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi_);
  const RECT work = WorkArea(window_);
  SetWindowPos(window_, nullptr, 0, 0,
               std::min<LONG>(frame.right - frame.left, work.right - work.left),
               std::min<LONG>(frame.bottom - frame.top, work.bottom - work.top),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Makes the fonts and places every control at the final size before centring.
  LayOut();
  CentreOnWorkArea(window_);
  // Keyboard users see where the focus is from the start, not after a first Tab.
  SendMessageA(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

StationWindow::~StationWindow() {
  // The report goes first; its WM_DESTROY clears report_. The main window's WM_DESTROY clears
  // window_ and ends the message loop.
  if (report_ != nullptr) DestroyWindow(report_);
  if (window_ != nullptr) DestroyWindow(window_);
  // Fonts are deleted only after the windows that used them are gone.
  for (HFONT font : {font_, boldFont_, largeFont_}) {
    if (font != nullptr) DeleteObject(font);
  }
  if (icon_ != nullptr) DestroyIcon(icon_);
}

int StationWindow::Scaled(int pixels) const {
  return vorobsl::Scaled(pixels, dpi_);
}

void StationWindow::BuildControls() {
  for (const ControlDesign& c : kControls) {
    widgets_[c.id] = CreateWindowExA(
        0, c.windowClass, c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(INT_PTR{CommandId(c.id)}), instance_, nullptr);
  }
  tilesView_ =
      CreateWindowExA(WS_EX_CLIENTEDGE, kTilesClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0,
                      0, 0, window_, nullptr, instance_, this);
}

void StationWindow::LayOut() {
  // Fonts follow dpi_, so each layout remakes them after deleting the previous ones.
  for (HFONT font : {font_, boldFont_, largeFont_}) {
    if (font != nullptr) DeleteObject(font);
  }
  font_ = SystemMessageFont(dpi_);
  boldFont_ = SystemMessageFont(dpi_, true);
  largeFont_ = SystemMessageFont(dpi_, true, kLargePercent);
  RECT client{};
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  const int margin = Scaled(kMargin);
  const int button = Scaled(kButtonHeight);
  const int chooseWidth = Scaled(140);
  const int startWidth = Scaled(100);
  const int reportWidth = Scaled(130);
  struct Place {
    StationControl id;
    int left, top, width, height;
    HFONT font;
  };
  // The top of the button row: one margin and one button height above the client's bottom edge.
  const int bottom = height - margin - button;
  // Example in a 928-pixel-wide client at 96 DPI: Start spans 818 to 918, Today's Report spans 678
  // to 808, and the status label gets the 658 pixels from 10 to 668.
  const Place places[] = {
      {StationControl::kFirmware, margin, margin + Scaled(4), width - 3 * margin - chooseWidth,
       Scaled(20), boldFont_},
      {StationControl::kChooseFirmware, width - margin - chooseWidth, margin, chooseWidth, button,
       font_},
      {StationControl::kForce, margin, Scaled(44), Scaled(300), Scaled(20), font_},
      {StationControl::kAnswerYes, margin + Scaled(310), Scaled(44),
       width - 2 * margin - Scaled(310), Scaled(20), font_},
      {StationControl::kCounts, margin, Scaled(72), width - 2 * margin, Scaled(28), largeFont_},
      {StationControl::kStatus, margin, bottom, width - 4 * margin - startWidth - reportWidth,
       button + margin / 2, font_},
      {StationControl::kReport, width - 2 * margin - startWidth - reportWidth, bottom, reportWidth,
       button, font_},
      {StationControl::kStart, width - margin - startWidth, bottom, startWidth, button, font_},
  };
  for (const Place& p : places) {
    HWND widget = Widget(p.id);
    SendMessageA(widget, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), FALSE);
    // Widths are clamped at zero, so a very narrow window gives zero-width controls rather than
    // negative sizes.
    SetWindowPos(widget, nullptr, p.left, p.top, std::max(p.width, 0), p.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Just below the counts line, which ends at 72 + 28 = 100 at 96 DPI.
  const int tilesTop = Scaled(108);
  SetWindowPos(tilesView_, nullptr, margin, tilesTop, std::max(width - 2 * margin, 0),
               std::max(bottom - margin - tilesTop, 0), SWP_NOZORDER | SWP_NOACTIVATE);
  // The column count, and so the scroll range, depends on the view's new width.
  SetScrollRange();
  InvalidateRect(window_, nullptr, TRUE);
}

HWND StationWindow::Widget(StationControl control) const {
  const auto it = widgets_.find(control);
  return it != widgets_.end() ? it->second : nullptr;
}

// What PaintTiles last drew at that index; empty until that index has been painted once.
std::optional<StationWindow::PaintedTile> StationWindow::Painted(size_t index) const {
  const auto it = painted_.find(index);
  if (it == painted_.end()) return std::nullopt;
  return it->second;
}

void StationWindow::Show(int showCommand) {
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  // Only the first Show runs FormShow and moves the focus; later calls just show the window.
  if (shown_) return;
  shown_ = true;
  form_.FormShow();
  // Enter or Space starts the station.
  ::SetFocus(Widget(StationControl::kStart));
}

int StationWindow::Run() {
  // Each queued message is first offered to Keyboard, which handles dialog-style keys for both
  // windows.
  return RunMessageLoop([this](MSG* message) { return Keyboard(message); });
}

bool StationWindow::Keyboard(MSG* message) {
  // Tab, Enter (Start) and Space, as in a dialog, in either window.
  for (HWND window : {report_, window_}) {
    if (window != nullptr && IsDialogMessageA(window, message)) return true;
  }
  return false;
}

void StationWindow::SetText(StationControl control, const std::string& text) {
  SetUtf8Text(Widget(control), text);
}

void StationWindow::SetEnabled(StationControl control, bool enabled) {
  EnableWindow(Widget(control), enabled);
}

void StationWindow::SetChecked(StationControl box, bool checked) {
  SendMessageA(Widget(box), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool StationWindow::Checked(StationControl box) {
  return SendMessageA(Widget(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void StationWindow::ShowTile(size_t index, const TileView& tile) {
  // Grows the list to reach index, filling any gap with default TileViews.
  if (tiles_.size() <= index) tiles_.resize(index + 1);
  tiles_[index] = tile;
  // A new tile may add a row, so the scroll range is worked out again before repainting.
  SetScrollRange();
  InvalidateRect(tilesView_, nullptr, TRUE);
}

void StationWindow::Bell() {
  MessageBeep(MB_OK);
}

std::optional<std::string> StationWindow::ChooseFirmware() {
  return ChooseFileToOpen(window_, "Choose Firmware",
                          {{"TI-TXT firmware", "*.txt"}, {"All files", "*.*"}}, "txt");
}

// Beside the window, not over it: the tiles go on changing meanwhile.
void StationWindow::ShowReport(const ReportTable& report) {
  // An open report is closed and replaced.
  if (report_ != nullptr) DestroyWindow(report_);
  // Kept for the Export CSV button, which may be pressed long after ShowReport has returned.
  exportReport_ = report.exportCsv;
  report_ =
      CreateWindowExA(WS_EX_CONTROLPARENT, kReportClass, "Today's Report", WS_OVERLAPPEDWINDOW,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, window_, nullptr, instance_, this);
  const auto child = [this](const char* windowClass, DWORD style, int id) {
    HWND made = CreateWindowExA(0, windowClass, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                report_, reinterpret_cast<HMENU>(INT_PTR{id}), instance_, nullptr);
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return made;
  };
  HWND path = child("EDIT", ES_READONLY | ES_AUTOHSCROLL, kReportPath);
  // With no rows, the path line says the report file has nothing yet.
  SetUtf8Text(path, report.rows.empty() ? "Nothing yet in " + report.path : report.path);
  HWND table =
      child(WC_LISTVIEWA, WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, kReportTable);
  HWND exportCsv = child("BUTTON", WS_TABSTOP | BS_PUSHBUTTON, kReportExport);
  SetWindowTextA(exportCsv, "Export CSV...");
  // Enter closes it.
  HWND close = child("BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);
  SetWindowTextA(close, "Close");
  SendMessageA(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (size_t column = 0; column < report.header.size(); ++column) {
    std::wstring name = Wide(report.header[column]);
    LVCOLUMNW heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = name.data();
    SendMessageW(table, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&heading));
  }
  // Cell 0 inserts the row and later cells set subitem text on it, so each row must be filled in
  // cell order.
  for (size_t row = 0; row < report.rows.size(); ++row) {
    for (size_t cell = 0; cell < report.rows[row].size(); ++cell) {
      std::wstring value = Wide(report.rows[row][cell]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(row);
      item.iSubItem = static_cast<int>(cell);
      item.pszText = value.data();
      SendMessageW(table, cell == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row,
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  // Sized to its columns (each to its widest cell or heading) and to a day's
  // rows, within the screen: a scroll bar beyond that.
  int width = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) + 4;
  for (size_t column = 0; column < report.header.size(); ++column) {
    // LVSCW_AUTOSIZE_USEHEADER fits each column to its widest cell or heading; the width is read
    // back and added to a scroll bar's width plus 4.
    SendMessageA(table, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE_USEHEADER);
    width += static_cast<int>(SendMessageA(table, LVM_GETCOLUMNWIDTH, column, 0));
  }
  // Height for 4 to 16 rows: a report of 2 rows still gets 4 rows of height, and one of 40 rows
  // gets 16 and scrolls.
  const int rows =
      std::clamp(static_cast<int>(report.rows.size()), kReportRowsLeast, kReportRowsShown);
  // -1 asks for the size at the current width for that many rows; the height comes back in the
  // high word.
  const DWORD around = static_cast<DWORD>(SendMessageA(table, LVM_APPROXIMATEVIEWRECT, rows, -1));
  const int margin = Scaled(kMargin);
  // Besides the table, the height holds the path line, the button row and four margins, the same
  // sum ReportProc lays out on WM_SIZE.
  RECT frame{0, 0, width + 2 * margin,
             HIWORD(around) + 4 * margin + Scaled(20) + Scaled(kButtonHeight)};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT, dpi_);
  const RECT work = WorkArea(window_);
  // Capped at 90 percent of the work area each way, then centred on it.
  const int frameWidth =
      std::min<int>(frame.right - frame.left, (work.right - work.left) * kScreenPercent / 100);
  const int frameHeight =
      std::min<int>(frame.bottom - frame.top, (work.bottom - work.top) * kScreenPercent / 100);
  SetWindowPos(report_, nullptr, work.left + (work.right - work.left - frameWidth) / 2,
               work.top + (work.bottom - work.top - frameHeight) / 2, frameWidth, frameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(report_, SW_SHOWNORMAL);
  ::SetFocus(close);
}

void StationWindow::ExportReport() {
  const std::optional<std::string> file = ChooseFileToSave(
      report_, "Export CSV", "report.csv", {{"Comma-separated values", "*.csv"}}, "csv");
  // Nothing happens if the save dialog is cancelled or the report came without an exporter.
  if (!file || !exportReport_) return;
  // A failed export comes back as a message, which is shown as a notice.
  if (const std::optional<Message> error = exportReport_(*file)) Notice(*error);
}

void StationWindow::PaintTiles(HDC dc) {
  const int width = Scaled(kTileWidth);
  const int height = Scaled(kTileHeight);
  const int gap = Scaled(kTileGap);
  const int padding = Scaled(kTilePadding);
  const int columns = TileColumns();
  SetBkMode(dc, TRANSPARENT);
  const HGDIOBJ oldFont = SelectObject(dc, font_);
  HPEN border = CreatePen(PS_SOLID, 1, kTileBorder);
  const HGDIOBJ oldPen = SelectObject(dc, border);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const int line = metrics.tmHeight;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const TileView& tile = tiles_[i];
    // Tiles run left to right, then down. With 4 columns, tile 5 is at row 1, column 1: left = gap
    // + (width + gap), top = gap + (height + gap) − scrolled_.
    const int left = gap + static_cast<int>(i % columns) * (width + gap);
    const int top = gap + static_cast<int>(i / columns) * (height + gap) - scrolled_;
    const COLORREF colour = Background(tile.tone);
    // Records the colour, the rectangle in the view's client coordinates and whether a bar is
    // drawn, as painted this time.
    painted_[i] = {colour, {left, top, left + width, top + height}, tile.progress >= 0};
    HBRUSH fill = CreateSolidBrush(colour);
    const HGDIOBJ oldBrush = SelectObject(dc, fill);
    RoundRect(dc, left, top, left + width, top + height, Scaled(kTileCorner), Scaled(kTileCorner));
    SelectObject(dc, oldBrush);
    DeleteObject(fill);

    // An unplugged adapter's text is drawn in a lighter colour.
    SetTextColor(dc, tile.present ? kText : kUnpluggedText);
    const int inner = width - 2 * padding;
    RECT text{left + padding, top + padding, left + width - padding, top + padding + line};
    SelectObject(dc, boldFont_);
    const std::wstring port = FitFromTheRight(dc, Wide(tile.port), inner);
    DrawTextW(dc, port.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, font_);
    // A tile with no instrument shows a dash, with any name added after it in quotes.
    std::string instrument = tile.instrument.empty() ? "-" : tile.instrument;
    if (!tile.name.empty()) instrument += "  \"" + tile.name + "\"";
    OffsetRect(&text, 0, line);
    DrawLine(dc, instrument, &text, DT_SINGLELINE | DT_END_ELLIPSIS);
    const std::string status = tile.present ? tile.status : tile.status + " (unplugged)";
    // The status gets two lines under the instrument line, wrapped and cut with an ellipsis at the
    // end.
    RECT lines{text.left, text.bottom, text.right, text.bottom + 2 * line};
    DrawLine(dc, status, &lines, DT_WORDBREAK | DT_END_ELLIPSIS);
    // A bar only while the update runs: a finished tile's outcome says the rest.
    if (tile.progress < 0) continue;
    // The bar sits on the tile's bottom padding, as wide as the text.
    RECT bar{text.left, top + height - padding - Scaled(kBarHeight), text.right,
             top + height - padding};
    FrameRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    RECT done = bar;
    InflateRect(&done, -1, -1);
    // Example: progress 40 in a 178-pixel inner bar fills 178 × 40 / 100 = 71 pixels. Values
    // outside 0 to 100 are clamped first.
    done.right = done.left + (done.right - done.left) * std::clamp(tile.progress, 0, 100) / 100;
    HBRUSH barFill = CreateSolidBrush(kBarColour);
    FillRect(dc, &done, barFill);
    DeleteObject(barFill);
  }
  // Restores the device context's pen and font before the pen is deleted.
  SelectObject(dc, oldPen);
  DeleteObject(border);
  SelectObject(dc, oldFont);
}

// Example at 96 DPI: a 900-pixel-wide view gives (900 − 12) / 222 = 4 columns. A view narrower
// than one tile still gets one.
int StationWindow::TileColumns() const {
  RECT view{};
  GetClientRect(tilesView_, &view);
  const int gap = Scaled(kTileGap);
  return std::max<int>(1, (view.right - gap) / (Scaled(kTileWidth) + gap));
}

void StationWindow::SetScrollRange() {
  RECT view{};
  GetClientRect(tilesView_, &view);
  const int gap = Scaled(kTileGap);
  const int columns = TileColumns();
  // Rows are rounded up: 9 tiles in 4 columns need 3 rows.
  const int rows = static_cast<int>((tiles_.size() + columns - 1) / columns);
  // Total content height: a gap above each row plus one below the last.
  const int whole = gap + rows * (Scaled(kTileHeight) + gap);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = whole;
  // The page is the view's height plus one to match nMax. Scroll's limit nMax − nPage + 1 then
  // comes out as whole minus the view's height.
  info.nPage = static_cast<UINT>(view.bottom + 1);
  SetScrollInfo(tilesView_, SB_VERT, &info, TRUE);
  // Scroll(0) clamps the current offset to the new range, so fewer rows or a taller view never
  // leave the tiles scrolled past their end.
  Scroll(0);
}

void StationWindow::Scroll(int by) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(tilesView_, SB_VERT, &info);
  // The furthest offset at which the view's bottom still meets the content's end; zero when
  // everything fits.
  const int most = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  const int to = std::clamp(scrolled_ + by, 0, most);
  // Returns early only when both the bar and scrolled_ already equal the target; otherwise both
  // are set and the view is repainted.
  if (to == info.nPos && to == scrolled_) return;
  scrolled_ = to;
  info.fMask = SIF_POS;
  info.nPos = to;
  SetScrollInfo(tilesView_, SB_VERT, &info, TRUE);
  InvalidateRect(tilesView_, nullptr, TRUE);
}

LRESULT CALLBACK StationWindow::TilesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = OwnerOf<StationWindow>(window, message, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // While self is still null, nothing but the class background is drawn.
      if (self != nullptr) self->PaintTiles(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_VSCROLL: {
      if (self == nullptr) break;
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      GetScrollInfo(window, SB_VERT, &info);
      const int page = static_cast<int>(info.nPage);
      const int line = self->Scaled(kScrollLine);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          self->Scroll(-line);
          break;
        case SB_LINEDOWN:
          self->Scroll(line);
          break;
        case SB_PAGEUP:
          self->Scroll(-page);
          break;
        case SB_PAGEDOWN:
          self->Scroll(page);
          break;
        // Both jump to the thumb's position; Scroll takes the difference from the current offset.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          self->Scroll(info.nTrackPos - self->scrolled_);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (self == nullptr) break;
      // One notch of WHEEL_DELTA moves one scroll line. Rolling forward gives a positive delta and
      // so scrolls up.
      self->Scroll(-GET_WHEEL_DELTA_WPARAM(wParam) * self->Scaled(kScrollLine) / WHEEL_DELTA);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK StationWindow::ReportProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = OwnerOf<StationWindow>(window, message, lParam);
  switch (message) {
    case WM_SIZE: {
      if (self == nullptr) break;
      RECT client{};
      GetClientRect(window, &client);
      const int margin = self->Scaled(kMargin);
      const int button = self->Scaled(kButtonHeight);
      const int buttonWidth = self->Scaled(110);
      const int line = self->Scaled(20);
      const int buttons = client.bottom - margin - button;
      SetWindowPos(GetDlgItem(window, kReportPath), nullptr, margin, margin,
                   client.right - 2 * margin, line, SWP_NOZORDER);
      SetWindowPos(GetDlgItem(window, kReportTable), nullptr, margin, 2 * margin + line,
                   client.right - 2 * margin, std::max(0, buttons - 3 * margin - line),
                   SWP_NOZORDER);
      SetWindowPos(GetDlgItem(window, kReportExport), nullptr, margin, buttons, buttonWidth, button,
                   SWP_NOZORDER);
      SetWindowPos(GetDlgItem(window, IDCANCEL), nullptr, client.right - margin - buttonWidth,
                   buttons, buttonWidth, button, SWP_NOZORDER);
      return 0;
    }
    // IsDialogMessageA asks for the default button with DM_GETDEFID; answering IDCANCEL makes
    // Enter press Close.
    case DM_GETDEFID:
      return MAKELRESULT(IDCANCEL, DC_HASDEFID);
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return 0;  // the path's box tells of its edits
      if (LOWORD(wParam) == kReportExport && self != nullptr) {
        self->ExportReport();
      } else if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        // Close, Enter and Escape all destroy the report window without a query.
        DestroyWindow(window);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // Cleared only when the window going away is the one report_ names, so Keyboard and the
      // destructor stop using its handle.
      if (self != nullptr && self->report_ == window) self->report_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK StationWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = OwnerOf<StationWindow>(window, message, lParam);
  // window_ is set as early as WM_NCCREATE, so Handle can use it for messages sent during
  // CreateWindowExA.
  if (message == WM_NCCREATE && self != nullptr) self->window_ = window;
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT StationWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Enter with no button focused: the default button, Start.
      if (id == IDOK && IsWindowEnabled(Widget(StationControl::kStart))) {
        form_.Command(StationControl::kStart);
      }
      for (const ControlDesign& c : kControls) {
        // Only rows marked command, and only their BN_CLICKED notifications, reach the form.
        if (c.command && id == CommandId(c.id) && HIWORD(wParam) == BN_CLICKED) form_.Command(c.id);
      }
      return 0;
    }
    case PostedWork::kRunPosted:
      // Runs every piece other threads have queued, on this thread.
      posted_.RunAll();
      return 0;
    case DM_GETDEFID:
      // Names Start as the default button, so Enter presses it through IsDialogMessageA.
      return MAKELRESULT(CommandId(StationControl::kStart), DC_HASDEFID);
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_CLOSE:
      // The form may refuse, and then the window stays open.
      if (form_.CloseQuery()) DestroyWindow(window_);
      return 0;
    case WM_DPICHANGED:
      // The new DPI is kept and everything is laid out again, which also remakes the fonts at
      // their new size.
      dpi_ = FollowDpiChange(window_, wParam, lParam);
      LayOut();
      return 0;
    case WM_DESTROY:
      // Cleared before WindowGone, so the destructor does not destroy the window again; WindowGone
      // stops further posts and ends the loop.
      window_ = nullptr;
      posted_.WindowGone();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace vorobsl
