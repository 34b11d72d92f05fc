/*
 * Builds the production station's window from Qt Widgets and carries out what its form asks: text,
 * enabling and ticks of the fixed controls, one tile per instrument, notices, a firmware file
 * choice and the day's report. Each push button's click goes to the form as a command carrying its
 * control id, and the first show and every close request go to the form as well. Tiles are made on
 * demand in index order, in a grid inside a scroll area. A resize of that area's viewport
 * refigures the column count and re-places every tile.
 */
#include "app/qt/station/station_window.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorobsl {

namespace {

constexpr int kTileColumns = 4;  // as many as the screen holds, up to this at first
// The fixed width of each tile and the spacing counted once per tile, both in Reflow's column
// count and in the first window width.
constexpr int kTileWidth = 210;
constexpr int kTileSpacing = 12;

// "#c9efc4": a style sheet's colour of the tile.
QString Background(Tone tone) {
  // The number written as six hex digits padded with zeros, e.g. 0xff gives "#0000ff".
  return QString("#%1").arg(TileBackground(tone), 6, 16, QChar('0'));
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// widgets_ is still empty while the form is constructed, so a SetText or SetEnabled from the
// form's constructor would throw from widgets_.at.
StationWindow::StationWindow(StationFormSetup setup, QWidget* parent)
    : QMainWindow(parent), QtToolkit(this), form_(this, std::move(setup)) {
  BuildControls();
}

StationWindow::~StationWindow() = default;

void StationWindow::BuildControls() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);

  // The firmware label takes the spare width with stretch 1, so the button keeps its own size at
  // the right.
  auto* top = new QHBoxLayout;
  auto* firmware = new QLabel(central);
  QFont bold = firmware->font();
  bold.setBold(true);
  firmware->setFont(bold);
  auto* choose = new QPushButton("Choose Firmware...", central);
  top->addWidget(firmware, 1);
  top->addWidget(choose);
  column->addLayout(top);

  // One above the other: side by side they would set the window's least width.
  auto* force = new QCheckBox("Update instruments already up to date", central);
  auto* answerYes =
      new QCheckBox("Answer OK to every question (never to a choice between instruments)", central);
  column->addWidget(force);
  column->addWidget(answerYes);

  auto* counts = new QLabel(central);
  QFont large = counts->font();
  large.setPointSizeF(large.pointSizeF() * 1.4);
  large.setBold(true);
  counts->setFont(large);
  column->addWidget(counts);

  auto* scroll = new QScrollArea(central);
  // Resizable, so the tile container follows the viewport's size; the tiles stay top-left by the
  // grid's alignment.
  scroll->setWidgetResizable(true);
  auto* tiles = new QWidget(scroll);
  tileGrid_ = new QGridLayout(tiles);
  tileGrid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(tiles);
  // The viewport's resizes are caught in eventFilter to lay the tiles out again in as many columns
  // as fit.
  tileViewport_ = scroll->viewport();
  tileViewport_->installEventFilter(this);
  column->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  auto* status = new QLabel(central);
  status->setWordWrap(true);
  status->setMinimumWidth(kTileWidth);
  auto* report = new QPushButton("Today's Report", central);
  auto* start = new QPushButton("Start", central);
  start->setDefault(true);
  start->setFocus();  // Enter or Space starts the station
  bottom->addWidget(status, 1);
  bottom->addWidget(report);
  bottom->addWidget(start);
  column->addLayout(bottom);
  setCentralWidget(central);

  // Each control id the form names maps to its widget; every setter below reaches its control only
  // through these entries.
  widgets_ = {{StationControl::kFirmware, firmware}, {StationControl::kChooseFirmware, choose},
              {StationControl::kForce, force},       {StationControl::kAnswerYes, answerYes},
              {StationControl::kStart, start},       {StationControl::kCounts, counts},
              {StationControl::kReport, report},     {StationControl::kStatus, status}};
  // Only push buttons are wired: Choose Firmware, Today's Report and Start each send their id to
  // the form's Command on click. The check boxes send nothing, and the form reads them through
  // Checked.
  for (const auto& [control, widget] : widgets_) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      connect(button, &QPushButton::clicked, this, [this, id = control] { form_.Command(id); });
    }
  }
}

QWidget* StationWindow::Widget(StationControl control) const {
  // at throws std::out_of_range for a control that has no widget.
  return widgets_.at(control);
}

QWidget* StationWindow::TileWidget(size_t index) const {
  // Null past the last tile made so far.
  return index < tiles_.size() ? tiles_[index].frame : nullptr;
}

void StationWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show sizes and centres the window and tells the form; later shows only reach
  // the base class.
  if (shown_) return;
  shown_ = true;
  // Four tiles wide where the screen holds them, never wider than it (a
  // monitor at 150 % or 200 % has fewer pixels to give).
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  // The frame's extra size is taken off the screen's room so the whole window fits. E.g. 4 * (210
  // + 12) + 40 = 928 pixels wide and 560 high where there is room; on an 800-wide screen with 8
  // pixels of frame the width is 792.
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(std::min(kTileColumns * (kTileWidth + kTileSpacing) + 40, screen.width() - frame.width()),
         std::min(560, screen.height() - frame.height()));
  move(screen.center() - QPoint(width() / 2, height() / 2));
  form_.FormShow();
}

bool StationWindow::eventFilter(QObject* watched, QEvent* event) {
  // The event is handed on to the base class's filter rather than taken here.
  if (watched == tileViewport_ && event->type() == QEvent::Resize) Reflow();
  return QMainWindow::eventFilter(watched, event);
}

void StationWindow::Reflow() {
  // E.g. a 700-pixel viewport gives (700 - 12) / 222 = 3 columns; a viewport narrower than one
  // tile still gives 1.
  const int columns =
      std::max(1, (tileViewport_->width() - kTileSpacing) / (kTileWidth + kTileSpacing));
  // Tiles are re-placed only when the column count changes.
  if (columns == columns_) return;
  columns_ = columns;
  for (size_t at = 0; at < tiles_.size(); ++at) {
    // Each tile is taken out and put back at row index / columns and column index % columns, which
    // keeps their order row by row.
    tileGrid_->removeWidget(tiles_[at].frame);
    tileGrid_->addWidget(tiles_[at].frame, static_cast<int>(at) / columns_,
                         static_cast<int>(at) % columns_);
  }
}

// Enter presses the button that has the focus, else Start (Stop), wherever
// the focus is: on a box just ticked, say.
void StationWindow::keyPressEvent(QKeyEvent* event) {
  // Return and keypad Enter both count; any other key goes to the base class.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
    return QMainWindow::keyPressEvent(event);
  // A focused push button wins over Start, so Enter on Today's Report opens the report; a disabled
  // button is left unpressed.
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  QPushButton* button =
      focused ? focused : qobject_cast<QPushButton*>(Widget(StationControl::kStart));
  if (button->isEnabled()) button->click();
}

void StationWindow::closeEvent(QCloseEvent* event) {
  // The window closes only when the form's CloseQuery returns true.
  if (form_.CloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void StationWindow::SetText(StationControl control, const std::string& text) {
  QWidget* widget = widgets_.at(control);
  // Labels and push buttons take the text; a control of another kind, such as a check box, is left
  // unchanged.
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(Text(text));
  if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(Text(text));
}

void StationWindow::SetEnabled(StationControl control, bool enabled) {
  widgets_.at(control)->setEnabled(enabled);
}

void StationWindow::SetChecked(StationControl box, bool checked) {
  // qobject_cast gives null for a widget that is not a check box, so box must be kForce or
  // kAnswerYes, the only check boxes in widgets_.
  qobject_cast<QCheckBox*>(widgets_.at(box))->setChecked(checked);
}

bool StationWindow::Checked(StationControl box) {
  return qobject_cast<QCheckBox*>(widgets_.at(box))->isChecked();
}

void StationWindow::ShowTile(size_t index, const TileView& view) {
  // Tiles are made up to and including index, so a jump from 2 to 5 also creates tiles 3 and 4,
  // whose labels stay empty until they are shown.
  while (tiles_.size() <= index) {
    auto* frame = new QFrame(tileGrid_->parentWidget());
    frame->setObjectName("tile");
    frame->setFixedWidth(kTileWidth);
    auto* lines = new QVBoxLayout(frame);
    Tile tile{frame, new QLabel(frame), new QLabel(frame), new QLabel(frame),
              new QProgressBar(frame)};
    QFont bold = tile.port->font();
    bold.setBold(true);
    tile.port->setFont(bold);
    tile.status->setWordWrap(true);
    // At least two lines high, even for a status that fits on one line.
    tile.status->setMinimumHeight(tile.status->fontMetrics().height() * 2);
    tile.status->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (QWidget* line : {static_cast<QWidget*>(tile.port), static_cast<QWidget*>(tile.instrument),
                          static_cast<QWidget*>(tile.status), static_cast<QWidget*>(tile.bar)}) {
      lines->addWidget(line);
    }
    const int at = static_cast<int>(tiles_.size());
    // Placed after the existing tiles at the current column count; the max with 1 keeps a column
    // count of zero from dividing by zero.
    tileGrid_->addWidget(frame, at / std::max(1, columns_), at % std::max(1, columns_));
    tiles_.push_back(tile);
  }
  Tile& tile = tiles_[index];
  const QString port = Text(view.port);
  // A long port path loses its start and keeps its end within 186 pixels (210 less 24); the full
  // path is the tool tip.
  tile.port->setText(tile.port->fontMetrics().elidedText(port, Qt::ElideLeft, kTileWidth - 24));
  tile.port->setToolTip(port);
  // A missing instrument shows as "-", and a name follows in quotes after two spaces.
  std::string instrument = view.instrument.empty() ? "-" : view.instrument;
  if (!view.name.empty()) instrument += "  \"" + view.name + "\"";
  tile.instrument->setText(Text(instrument));
  // An unplugged instrument's status gets " (unplugged)", and the style sheet below turns its text
  // grey instead of near-black.
  tile.status->setText(Text(view.present ? view.status : view.status + " (unplugged)"));
  // A bar only while the update runs: a finished tile's outcome says the rest.
  tile.bar->setVisible(view.progress >= 0);
  // A negative progress hides the bar and leaves its last value.
  if (view.progress >= 0) tile.bar->setValue(view.progress);
  tile.frame->setStyleSheet(QString("QFrame#tile { background: %1; border: 1px solid #8a9099; "
                                    "border-radius: 6px; } QLabel { color: %2; }")
                                .arg(Background(view.tone), view.present ? "#101010" : "#707070"));
}

void StationWindow::Bell() {
  QApplication::beep();
}

void StationWindow::Notice(const Message& message) {
  // Only the error kind gets the critical icon; every other kind, warning included, shows as
  // information. exec blocks until OK.
  QMessageBox box(
      message.kind == NoticeKind::kError ? QMessageBox::Critical : QMessageBox::Information,
      Text(message.title), Text(message.text), QMessageBox::Ok, this);
  box.exec();
}

std::optional<std::string> StationWindow::ChooseFirmware() {
  const QString path = QFileDialog::getOpenFileName(this, "Choose Firmware", QString(),
                                                    "TI-TXT firmware (*.txt);;All files (*)");
  // An empty path means the dialog was cancelled, which becomes no choice.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

// Beside the window, not over it: the tiles go on changing meanwhile.
void StationWindow::ShowReport(const ReportTable& report) {
  // Parented to the window and deleted on close, so each call makes a new report dialog and none
  // outlives the window.
  auto* dialog = new QDialog(this);
  dialog->setObjectName("report");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle("Today's Report");
  auto* column = new QVBoxLayout(dialog);
  auto* path = new QLabel(
      report.rows.empty() ? "Nothing yet in " + Text(report.path) : Text(report.path), dialog);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(path);
  auto* table = new QTableWidget(static_cast<int>(report.rows.size()),
                                 static_cast<int>(report.header.size()), dialog);
  QStringList header;
  for (const std::string& name : report.header)
    header << Text(name);
  table->setHorizontalHeaderLabels(header);
  for (size_t row = 0; row < report.rows.size(); ++row) {
    // A row shorter than the header leaves its last cells empty.
    for (size_t cell = 0; cell < report.rows[row].size(); ++cell) {
      table->setItem(static_cast<int>(row), static_cast<int>(cell),
                     new QTableWidgetItem(Text(report.rows[row][cell])));
    }
  }
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->resizeColumnsToContents();
  table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  column->addWidget(table);
  auto* buttons = new QHBoxLayout;
  auto* exportCsv = new QPushButton("Export CSV...", dialog);
  // Not auto-default, so Enter goes to Close rather than opening the save dialog.
  exportCsv->setAutoDefault(false);
  auto* close = new QPushButton("Close", dialog);
  close->setDefault(true);  // Enter closes it
  buttons->addWidget(exportCsv);
  buttons->addStretch(1);
  buttons->addWidget(close);
  column->addLayout(buttons);
  connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  // The init-capture copies the report's export function, so the button still works after report
  // is gone; an error it returns is shown by Notice over the main window, blocking until OK.
  connect(exportCsv, &QPushButton::clicked, dialog, [this, dialog, save = report.exportCsv] {
    const QString file = QFileDialog::getSaveFileName(dialog, "Export CSV", "report.csv",
                                                      "Comma-separated values (*.csv)");
    if (file.isEmpty()) return;
    if (const std::optional<Message> error = save(file.toStdString())) Notice(*error);
  });
  // Every column in sight where the screen allows: the width the table
  // asks for, with room for the scroll bar of a long day.
  const int width = table->sizeHint().width() + table->verticalScrollBar()->sizeHint().width();
  // Room for between 4 and 16 rows whatever the row count: e.g. 30 rows get the height of 16 and
  // scroll, and 2 rows still get the height of 4.
  const int height =
      table->horizontalHeader()->height() + 2 * table->frameWidth() +
      table->verticalHeader()->defaultSectionSize() * std::max(4, std::min(table->rowCount(), 16));
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
  const QMargins margins = column->contentsMargins();
  // Nine tenths of the screen's width less the layout's side margins, e.g. 1152 less the margins
  // on a 1280-wide screen.
  const int room = screen.width() * 9 / 10 - margins.left() - margins.right();
  if (width > room) {
    // A screen too narrow for every column whole: the widest wraps its text.
    int widest = 0;
    // The search starts at column 0 and keeps the first of equal widths.
    for (int c = 1; c < table->columnCount(); ++c) {
      if (table->columnWidth(c) > table->columnWidth(widest)) widest = c;
    }
    // Stretching the widest column lets it shrink to the width left, and rows sized to their
    // contents then grow to hold its wrapped text.
    table->horizontalHeader()->setSectionResizeMode(widest, QHeaderView::Stretch);
    table->setWordWrap(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  }
  // 120 pixels beyond the table's height leave room for the path label and buttons, capped at nine
  // tenths of the screen's height.
  dialog->resize(std::min(width, room) + margins.left() + margins.right(),
                 std::min(height + 120, screen.height() * 9 / 10));
  // show, not exec: the call returns at once and the main window stays usable.
  dialog->show();
}

}  // namespace vorobsl
