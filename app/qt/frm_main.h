// TfrmMain (frmMain): the main window drawn with Qt Widgets. It builds its
// controls from form_design.h, does what MainForm asks of a toolkit and
// forwards the user's actions to MainForm; it decides nothing itself.
#pragma once

#include <QMainWindow>
#include <map>

#include "app/qt/toolkit_window.h"
#include "app/window/main_form.h"
#include "app/window/window_toolkit.h"

class QAction;
class QDialog;
class QTimer;

namespace vorobsl {

class TfrmMain : public QMainWindow, public QtToolkit<WindowToolkit> {
 public:
  explicit TfrmMain(FormSetup setup, QWidget* parent = nullptr);
  ~TfrmMain() override;

  MainForm& Form() { return form_; }
  // The widget or menu action of a control, for tests and screenshots.
  QWidget* Widget(Control control) const;
  QAction* Action(Control item) const;
  Control DefaultButton() const { return defaultButton_; }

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
  void Notice(const Message& message) override;
  void Alert(const Message& message) override;
  void DismissBox() override;
  std::optional<std::string> ChooseFile(const FileDialogDesign& dialog) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter presses the default button and Escape the Close button, as in a dialog.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void BuildTimers();
  void Press(Control button);
  // Runs box to its end, as the box open now.
  void OpenBox(QDialog* box);

  MainForm form_;
  std::map<Control, QWidget*> widgets_;
  std::map<Control, QAction*> actions_;
  std::map<Timer, QTimer*> timers_;
  Control defaultButton_ = Control::kBtnStart;
  bool waitCursor_ = false;
  QDialog* openBox_ = nullptr;  // the notice or alert open now
  bool shown_ = false;
};

}  // namespace vorobsl
