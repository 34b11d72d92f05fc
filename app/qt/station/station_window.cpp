#include "app/qt/station/station_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorobsl {

namespace {

constexpr int kTileColumns = 4;
constexpr int kTileWidth = 210;

// The tile's colours, as the terminal's: green updated, red failed, amber not
// all restored, grey-blue left as it was.
const char* Background(Tone tone) {
  switch (tone) {
    case Tone::kGood:
      return "#c9efc4";
    case Tone::kBad:
      return "#f5b8b5";
    case Tone::kWarning:
      return "#f7dd94";
    case Tone::kQuiet:
      return "#d5dde8";
    case Tone::kWorking:
      break;
  }
  return "#ffffff";
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

StationWindow::StationWindow(StationFormSetup setup, QWidget* parent)
    : QMainWindow(parent), form_(this, std::move(setup)) {
  BuildControls();
}

StationWindow::~StationWindow() = default;

void StationWindow::BuildControls() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);

  auto* top = new QHBoxLayout;
  auto* firmware = new QLabel(central);
  QFont bold = firmware->font();
  bold.setBold(true);
  firmware->setFont(bold);
  auto* choose = new QPushButton("Choose Firmware...", central);
  top->addWidget(firmware, 1);
  top->addWidget(choose);
  column->addLayout(top);

  auto* options = new QHBoxLayout;
  auto* force = new QCheckBox("Update instruments already up to date", central);
  auto* answerYes =
      new QCheckBox("Answer OK to every question (never to a choice between instruments)", central);
  options->addWidget(force);
  options->addWidget(answerYes);
  options->addStretch(1);
  column->addLayout(options);

  auto* counts = new QLabel(central);
  QFont large = counts->font();
  large.setPointSizeF(large.pointSizeF() * 1.4);
  large.setBold(true);
  counts->setFont(large);
  column->addWidget(counts);

  auto* scroll = new QScrollArea(central);
  scroll->setWidgetResizable(true);
  auto* tiles = new QWidget(scroll);
  tileGrid_ = new QGridLayout(tiles);
  tileGrid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(tiles);
  column->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  auto* status = new QLabel(central);
  status->setWordWrap(true);
  auto* report = new QPushButton("Today's Report", central);
  auto* start = new QPushButton("Start", central);
  start->setDefault(true);
  start->setFocus();  // Enter or Space starts the station
  bottom->addWidget(status, 1);
  bottom->addWidget(report);
  bottom->addWidget(start);
  column->addLayout(bottom);
  setCentralWidget(central);
  resize(kTileColumns * (kTileWidth + 12) + 40, 560);

  widgets_ = {{StationControl::kFirmware, firmware}, {StationControl::kChooseFirmware, choose},
              {StationControl::kForce, force},       {StationControl::kAnswerYes, answerYes},
              {StationControl::kStart, start},       {StationControl::kCounts, counts},
              {StationControl::kReport, report},     {StationControl::kStatus, status}};
  for (const auto& [control, widget] : widgets_) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      connect(button, &QPushButton::clicked, this, [this, id = control] { form_.Command(id); });
    }
  }
}

QWidget* StationWindow::Widget(StationControl control) const {
  return widgets_.at(control);
}

QWidget* StationWindow::TileWidget(size_t index) const {
  return index < tiles_.size() ? tiles_[index].frame : nullptr;
}

void StationWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  form_.FormShow();
}

void StationWindow::closeEvent(QCloseEvent* event) {
  if (form_.CloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void StationWindow::SetCaption(const std::string& caption) {
  setWindowTitle(Text(caption));
}

void StationWindow::SetText(StationControl control, const std::string& text) {
  QWidget* widget = widgets_.at(control);
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(Text(text));
  if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(Text(text));
}

void StationWindow::SetEnabled(StationControl control, bool enabled) {
  widgets_.at(control)->setEnabled(enabled);
}

void StationWindow::SetChecked(StationControl box, bool checked) {
  qobject_cast<QCheckBox*>(widgets_.at(box))->setChecked(checked);
}

bool StationWindow::Checked(StationControl box) {
  return qobject_cast<QCheckBox*>(widgets_.at(box))->isChecked();
}

void StationWindow::ShowTile(size_t index, const TileView& view) {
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
    tile.status->setMinimumHeight(tile.status->fontMetrics().height() * 2);
    tile.status->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (QWidget* line : {static_cast<QWidget*>(tile.port), static_cast<QWidget*>(tile.instrument),
                          static_cast<QWidget*>(tile.status), static_cast<QWidget*>(tile.bar)}) {
      lines->addWidget(line);
    }
    const int at = static_cast<int>(tiles_.size());
    tileGrid_->addWidget(frame, at / kTileColumns, at % kTileColumns);
    tiles_.push_back(tile);
  }
  Tile& tile = tiles_[index];
  const QString port = Text(view.port);
  tile.port->setText(tile.port->fontMetrics().elidedText(port, Qt::ElideLeft, kTileWidth - 24));
  tile.port->setToolTip(port);
  std::string instrument = view.instrument.empty() ? "-" : view.instrument;
  if (!view.name.empty()) instrument += "  \"" + view.name + "\"";
  tile.instrument->setText(Text(instrument));
  tile.status->setText(Text(view.present ? view.status : view.status + " (unplugged)"));
  tile.bar->setValue(view.progress);
  tile.frame->setStyleSheet(QString("QFrame#tile { background: %1; border: 1px solid #8a9099; "
                                    "border-radius: 6px; } QLabel { color: %2; }")
                                .arg(Background(view.tone), view.present ? "#101010" : "#707070"));
}

void StationWindow::Bell() {
  QApplication::beep();
}

void StationWindow::Notice(const Message& message) {
  QMessageBox box(
      message.kind == NoticeKind::kError ? QMessageBox::Critical : QMessageBox::Information,
      Text(message.title), Text(message.text), QMessageBox::Ok, this);
  box.exec();
}

bool StationWindow::Confirm(const Message& question) {
  QMessageBox box(QMessageBox::Warning, Text(question.title), Text(question.text),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  return box.exec() == QMessageBox::Ok;
}

std::optional<std::string> StationWindow::ChooseFirmware() {
  const QString path = QFileDialog::getOpenFileName(this, "Choose Firmware", QString(),
                                                    "TI-TXT firmware (*.txt);;All files (*)");
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

// Beside the window, not over it: the tiles go on changing meanwhile.
void StationWindow::ShowReport(const ReportTable& report) {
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
    for (size_t cell = 0; cell < report.rows[row].size(); ++cell) {
      table->setItem(static_cast<int>(row), static_cast<int>(cell),
                     new QTableWidgetItem(Text(report.rows[row][cell])));
    }
  }
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->resizeColumnsToContents();
  column->addWidget(table);
  auto* close = new QPushButton("Close", dialog);
  connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  column->addWidget(close, 0, Qt::AlignRight);
  dialog->resize(820, 400);
  dialog->show();
}

void StationWindow::Post(std::function<void()> work) {
  // Queued on this window: dropped with it, never run after it is gone.
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void StationWindow::Close() {
  close();
}

}  // namespace vorobsl
