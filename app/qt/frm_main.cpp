/*
 * Builds the main window from the form's design tables and serves as the toolkit the form drives.
 * The constructor creates each control, menu item and timer listed by FormControls, FormMenus and
 * FormTimers, and keeps it in a map by its id. User input (clicks, menu actions, port list picks
 * and edits, timer expiries, Enter and Escape) goes to form_. form_ answers through the setters
 * here, which look the widget or action up by id. Message boxes run modally, and the open one is
 * remembered so DismissBox can close it; showing and closing the window are handed to form_.
 */
#include "app/qt/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/qt/message_boxes.h"
#include "app/qt/product_picture.h"

namespace vorobsl {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The port list tells the form each time it is about to drop down, so the
// form can list the ports anew first.
class PortList final : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Set by BuildControls to the form's dropdown handler; while it is empty, the list opens as it
  // stands.
  std::function<void()> aboutToDropDown;

  void showPopup() override {
    // Runs before the popup opens, so the popup shows the refilled items rather than the old ones.
    if (aboutToDropDown) aboutToDropDown();
    QComboBox::showPopup();
  }
};

// Falls back through the families in order when kFontFace is missing; a pixel size, not a point
// size, keeps the text from following the screen's DPI.
QFont FormFont(bool bold) {
  QFont font;
  font.setFamilies({kFontFace, "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  return font;
}

}  // namespace

TfrmMain::TfrmMain(FormSetup setup, QWidget* parent)
    : QMainWindow(parent), QtToolkit(this), form_(this, std::move(setup)) {
  setWindowTitle(kDesignCaption);
  // A fixed border with the system menu and the close box only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(FormFont(false));
  BuildControls();
  BuildMenus();
  BuildTimers();
  // Runs after the controls exist: the window is held at the size of its fixed client area and
  // cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The wait cursor is set for the whole application, so it is lifted here in case the window goes
// while it is on.
TfrmMain::~TfrmMain() {
  SetWaitCursor(false);
}

void TfrmMain::BuildControls() {
  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  std::vector<std::pair<int, QWidget*>> tabStops;
  QWidget* panel = nullptr;
  for (const ControlDesign& c : FormControls()) {
    // A control on a panel goes onto the last panel built, so in FormControls a panel must come
    // before the controls placed on it.
    QWidget* parentWidget = c.onPanel ? panel : client;
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::kPicture: {
        auto* picture = new QLabel(parentWidget);
        picture->setPixmap(ProductPicture(c.width));
        widget = picture;
        break;
      }
      case ControlKind::kLabel:
        widget = new QLabel(c.text, parentWidget);
        break;
      case ControlKind::kPanel:
        widget = panel = new QWidget(parentWidget);
        break;
      case ControlKind::kDropDown: {
        auto* list = new PortList(parentWidget);
        list->aboutToDropDown = [this] { form_.cbCommPortDropDown(); };
        // activated: the user's pick only, never the form refilling the list.
        connect(list, &QComboBox::activated, this,
                [this](int index) { form_.cbCommPortChange(index); });
        // A port the list cannot offer (a network port) is typed in, as typed:
        // no completion, nothing added to the list.
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setCompleter(nullptr);
        connect(list->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString& text) { form_.cbCommPortEdit(text.toStdString()); });
        // The box keeps Enter from the window: it presses the default button.
        connect(list->lineEdit(), &QLineEdit::returnPressed, this,
                [this] { Press(defaultButton_); });
        widget = list;
        break;
      }
      case ControlKind::kProgressBar: {
        auto* bar = new QProgressBar(parentWidget);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
      }
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(c.text, parentWidget);
        if (c.maxLength > 0) edit->setMaxLength(c.maxLength);
        widget = edit;
        break;
      }
      case ControlKind::kButton: {
        auto* button = new QPushButton(c.text, parentWidget);
        // The focused button takes Enter; the default one when no button has the focus.
        button->setAutoDefault(true);
        const Control id = c.id;
        connect(button, &QPushButton::clicked, this, [this, id] { form_.Command(id); });
        widget = button;
        break;
      }
    }
    // Placement is absolute, in the design's pixel coordinates; no layout manages the client
    // widget's children.
    widget->setGeometry(c.left, c.top, c.width, c.height);
    if (c.bold) widget->setFont(FormFont(true));
    if (c.tooltip[0] != '\0') widget->setToolTip(c.tooltip);
    widget->setVisible(c.visible);
    // A wrapping label keeps its design size and flows its text from the top left; other labels
    // shrink or grow to fit their text.
    if (Wraps(c)) {
      static_cast<QLabel*>(widget)->setWordWrap(true);
      static_cast<QLabel*>(widget)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (c.kind == ControlKind::kLabel) {
      static_cast<QLabel*>(widget)->adjustSize();
    }
    if (TabStop(c)) {
      tabStops.emplace_back(c.tabOrder, widget);
    }
    // Each control is kept by its id so the setters can find it; a repeated id would leave only
    // the last widget reachable.
    widgets_[c.id] = widget;
  }
  // Tab order is chained pairwise after sorting by tabOrder, so gaps in the numbers do not matter:
  // orders 0, 2 and 5 chain as first, second and third.
  std::sort(tabStops.begin(), tabStops.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tabStops.size(); ++i)
    setTabOrder(tabStops[i - 1].second, tabStops[i].second);
  // The first focus is tab order 0's.
  if (!tabStops.empty()) tabStops.front().second->setFocus();
  // Both Start and Close must already be built, since SetDefaultButton casts each one to a button.
  SetDefaultButton(Control::kBtnStart);
}

void TfrmMain::BuildMenus() {
  for (const MenuDesign& menuDesign : FormMenus()) {
    QMenu* menu = menuBar()->addMenu(menuDesign.caption);
    // Lets eventFilter see an Escape pressed in each menu.
    menu->installEventFilter(this);
    for (const MenuItemDesign& item : menuDesign.items) {
      // An item with no control id becomes a separator.
      if (item.id == Control::kNone) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(item.caption);
      action->setShortcut(QKeySequence(item.shortcut));
      action->setCheckable(item.checkable);
      action->setVisible(item.visible);
      action->setEnabled(item.enabled);
      const Control id = item.id;
      connect(action, &QAction::triggered, this, [this, id] { form_.Command(id); });
      // Menu items share the Control ids with widgets, so SetEnabled and SetVisible reach both a
      // menu item and a control with the same id.
      actions_[id] = action;
    }
  }
}

// Escape closes an open menu and leaves the menu bar too, so that the next
// Enter presses the window's default button rather than reopening the menu.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      qobject_cast<QMenu*>(watched) != nullptr) {
    QMenuBar* bar = menuBar();
    // Once the menu has closed and handed the keyboard to the bar (which then
    // has the focus); a bar without it would pass the key on to the window,
    // whose Escape is Close.
    QTimer::singleShot(0, bar, [bar] {
      if (!bar->hasFocus()) return;
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(bar, &escape);
    });
  }
  // The Escape still goes on to the menu, which closes itself; the queued event acts only after
  // that.
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::BuildTimers() {
  for (const TimerDesign& design : FormTimers()) {
    auto* timer = new QTimer(this);
    // Single-shot: each ArmTimer gives one TimerFired, and arming a running timer starts its
    // interval again.
    timer->setSingleShot(true);
    timer->setInterval(static_cast<int>(design.intervalMs));
    const Timer id = design.id;
    connect(timer, &QTimer::timeout, this, [this, id] { form_.TimerFired(id); });
    timers_[id] = timer;
  }
}

// Returns null for an id that has no widget, such as a menu-only item.
QWidget* TfrmMain::Widget(Control control) const {
  const auto it = widgets_.find(control);
  return it != widgets_.end() ? it->second : nullptr;
}

QAction* TfrmMain::Action(Control item) const {
  const auto it = actions_.find(item);
  return it != actions_.end() ? it->second : nullptr;
}

void TfrmMain::SetApplicationTitle(const std::string& title) {
  // Sets the application's name and leaves the window title alone.
  QCoreApplication::setApplicationName(Q(title));
}

void TfrmMain::SetText(Control control, const std::string& text) {
  QWidget* widget = Widget(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(Q(text));
    // A wrapping label keeps its design size; any other label is resized to fit its new text.
    if (!Wraps(*FindControl(control))) label->adjustSize();
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(Q(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(Q(text));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // For the port box this sets only the edit text and leaves its items and selection unchanged.
    combo->setEditText(Q(text));
  }
}

std::string TfrmMain::Text(Control control) {
  QWidget* widget = Widget(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  // An id with no label, button or line edit gives an empty string.
  return "";
}

void TfrmMain::SetEnabled(Control control, bool enabled) {
  if (QAction* action = Action(control)) action->setEnabled(enabled);
  if (QWidget* widget = Widget(control)) widget->setEnabled(enabled);
}

void TfrmMain::SetVisible(Control control, bool visible) {
  if (QAction* action = Action(control)) action->setVisible(visible);
  if (QWidget* widget = Widget(control)) widget->setVisible(visible);
}

void TfrmMain::SetChecked(Control item, bool checked) {
  if (QAction* action = Action(item)) action->setChecked(checked);
}

void TfrmMain::SetFocus(Control control) {
  if (QWidget* widget = Widget(control)) widget->setFocus();
}

void TfrmMain::SetDefaultButton(Control button) {
  defaultButton_ = button;
  // Only Start and Close take part: the one named becomes the default and the other stops being
  // it. defaultButton_ is also what Enter presses.
  for (const Control id : {Control::kBtnStart, Control::kBtnClose}) {
    static_cast<QPushButton*>(Widget(id))->setDefault(id == button);
  }
}

void TfrmMain::SetItems(Control list, const std::vector<std::string>& items, int selected) {
  auto* combo = static_cast<QComboBox*>(Widget(list));
  // Signals are blocked while the list is refilled, so clearing and adding items emit nothing to
  // the form. A selected value of -1 leaves no item selected.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& item : items)
    combo->addItem(Q(item));
  combo->setCurrentIndex(selected);
}

void TfrmMain::SetPosition(Control bar, int position) {
  static_cast<QProgressBar*>(Widget(bar))->setValue(position);
}

void TfrmMain::ArmTimer(Timer timer) {
  // at() throws for a timer that was not built from FormTimers.
  timers_.at(timer)->start();
}

void TfrmMain::DisarmTimer(Timer timer) {
  timers_.at(timer)->stop();
}

void TfrmMain::SetWaitCursor(bool on) {
  // Qt stacks override cursors, so each set needs exactly one restore; the flag keeps repeated
  // calls from stacking the cursor deeper.
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TfrmMain::Beep(Sound) {
  // X11 has one bell; the kinds sound alike here.
  QApplication::beep();
}

void TfrmMain::Notice(const Message& message) {
  // The temporary that holds the box lives until OpenBox has returned.
  OpenBox(MakeNoticeBox(this, message).get());
}

void TfrmMain::Alert(const Message& message) {
  OpenBox(MakeSystemBox(this, message, false).get());
}

void TfrmMain::OpenBox(QDialog* box) {
  // exec runs a nested event loop until the box closes. Meanwhile openBox_ lets DismissBox, called
  // from a timer or another handler, close the box as if OK had been pressed.
  openBox_ = box;
  box->exec();
  openBox_ = nullptr;
}

void TfrmMain::DismissBox() {
  if (openBox_) openBox_->done(QMessageBox::Ok);
}

std::optional<std::string> TfrmMain::ChooseFile(const FileDialogDesign& dialog) {
  const auto box = MakeOpenDialog(this, dialog, QDir::currentPath());
  // Cancelling, or accepting with no file, gives nothing; otherwise the result is the first file
  // selected.
  if (box->exec() != QDialog::Accepted || box->selectedFiles().isEmpty()) return std::nullopt;
  return box->selectedFiles().front().toStdString();
}

void TfrmMain::Press(Control button) {
  QWidget* widget = Widget(button);
  // A disabled button ignores Enter and Escape just as it ignores the mouse; click() emits
  // clicked, which reaches form_.Command.
  if (widget->isEnabled()) static_cast<QPushButton*>(widget)->click();
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show centres the window on its screen and tells the form; later shows, after
  // the window was hidden, do neither.
  if (shown_) return;
  shown_ = true;
  if (const QScreen* display = screen()) {
    move(display->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  form_.FormShow();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // The form can refuse the close, and the window then stays open; FormClose runs only when the
  // close goes ahead.
  if (!form_.CloseQuery()) {
    event->ignore();
    return;
  }
  form_.FormClose();
  event->accept();
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Press(defaultButton_);
    case Qt::Key_Escape:
      // Escape acts as the Close button, so while Close is disabled Escape does nothing.
      return Press(Control::kBtnClose);
    default:
      QMainWindow::keyPressEvent(event);
  }
}

}  // namespace vorobsl
