// StationWindow: the station's window drawn with Qt Widgets. It does what
// StationForm asks of a toolkit and forwards the user's actions to it; it
// decides nothing itself.
#pragma once

#include <QMainWindow>
#include <map>
#include <vector>

#include "app/qt/toolkit_window.h"
#include "app/station/station_form.h"
#include "app/station/station_toolkit.h"

class QGridLayout;
class QLabel;
class QProgressBar;

namespace vorobsl {

class StationWindow : public QMainWindow, public QtToolkit<StationToolkit> {
 public:
  explicit StationWindow(StationFormSetup setup, QWidget* parent = nullptr);
  ~StationWindow() override;

  StationForm& Form() { return form_; }
  // The widget of a control, and a tile's frame, for tests and screenshots.
  QWidget* Widget(StationControl control) const;
  QWidget* TileWidget(size_t index) const;

  void SetText(StationControl control, const std::string& text) override;
  void SetEnabled(StationControl control, bool enabled) override;
  void SetChecked(StationControl box, bool checked) override;
  bool Checked(StationControl box) override;
  void ShowTile(size_t index, const TileView& tile) override;
  void Bell() override;
  void Notice(const Message& message) override;
  std::optional<std::string> ChooseFirmware() override;
  void ShowReport(const ReportTable& report) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The tiles' viewport resized: they reflow.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Tile {
    QWidget* frame;
    QLabel* port;
    QLabel* instrument;
    QLabel* status;
    QProgressBar* bar;
  };
  void BuildControls();
  // Lays the tiles out in as many columns as the window's width holds.
  void Reflow();

  StationForm form_;
  std::map<StationControl, QWidget*> widgets_;
  QGridLayout* tileGrid_ = nullptr;
  QWidget* tileViewport_ = nullptr;
  std::vector<Tile> tiles_;
  int columns_ = 0;
  bool shown_ = false;
};

}  // namespace vorobsl
