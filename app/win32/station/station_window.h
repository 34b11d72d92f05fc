// StationWindow: the station's window drawn with the Win32 API, as the Qt
// binding draws it (app/qt/station). It does what StationForm asks of a
// toolkit and forwards the user's actions to it; it decides nothing itself.
// The tiles are painted by one child window that scrolls them.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "app/station/station_form.h"
#include "app/station/station_toolkit.h"
#include "app/win32/toolkit_window.h"

namespace vorobsl {

// Not final: tests answer its dialogs from a script.
class StationWindow : public Win32Toolkit<StationToolkit> {
 public:
  // Creates the window, hidden; Show shows it and runs FormShow.
  StationWindow(HINSTANCE instance, StationFormSetup setup);
  ~StationWindow() override;
  StationWindow(const StationWindow&) = delete;
  StationWindow& operator=(const StationWindow&) = delete;

  void Show(int showCommand);
  // Runs the message loop until the window is gone: the program's exit code.
  int Run();

  StationForm& Form() { return form_; }
  // The windows and what the tiles show, for tests and pictures.
  HWND MainWindow() const { return window_; }
  HWND Widget(StationControl control) const;
  HWND ReportWindow() const { return report_; }
  const std::vector<TileView>& Tiles() const { return tiles_; }
  // How a tile was last painted; none before it was.
  struct PaintedTile {
    COLORREF colour;  // 0xBBGGRR
    RECT frame;       // in the tiles' view
    bool bar;
  };
  std::optional<PaintedTile> Painted(size_t index) const;
  HWND TilesView() const { return tilesView_; }
  UINT Dpi() const { return dpi_; }

  void SetText(StationControl control, const std::string& text) override;
  void SetEnabled(StationControl control, bool enabled) override;
  void SetChecked(StationControl box, bool checked) override;
  bool Checked(StationControl box) override;
  void ShowTile(size_t index, const TileView& tile) override;
  void Bell() override;
  std::optional<std::string> ChooseFirmware() override;
  void ShowReport(const ReportTable& report) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK TilesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildControls();
  // Places and sizes everything at the window's DPI and size.
  void LayOut();
  int Scaled(int pixels) const;
  // As many as the view's width holds: the tiles reflow with the window.
  int TileColumns() const;
  void PaintTiles(HDC dc);
  // The tiles' height in all, and how far they are scrolled.
  void SetScrollRange();
  void Scroll(int by);
  bool Keyboard(MSG* message);
  void ExportReport();

  StationForm form_;
  HINSTANCE instance_;
  HWND tilesView_ = nullptr;
  HWND report_ = nullptr;
  // What the report shown writes its table to a file with.
  std::function<std::optional<Message>(const std::string& path)> exportReport_;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HFONT largeFont_ = nullptr;
  HICON icon_ = nullptr;
  std::map<StationControl, HWND> widgets_;
  std::vector<TileView> tiles_;
  std::map<size_t, PaintedTile> painted_;
  int scrolled_ = 0;  // pixels of tiles above the view
  bool shown_ = false;
};

}  // namespace vorobsl
