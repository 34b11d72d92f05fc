/*
 * Builds the window's notice dialog and its file-open dialog without showing them. NoticeBox lays
 * out an optional style icon, a selectable plain text inside a scroll area and one default OK
 * button. It fixes the text's width from its longest line, capped by a share of the screen. It
 * then sizes the scroll area to the whole wrapped text, or to what the screen leaves after the
 * box's other parts. MakeOpenDialog turns a design's filters into Qt name filters and asks for one
 * existing file.
 */
#include "app/qt/message_boxes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <algorithm>

namespace vorobsl {

namespace {

// Of the screen's room, what the text may take across; and what the box
// leaves free of it all round (for its title bar and frame).
constexpr double kTextWidthShare = 0.6;
constexpr int kScreenMargin = 48;

// The system's icon of a notice's kind; none for a notice without one.
std::optional<QStyle::StandardPixmap> NoticeIcon(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::kWarning:
      return QStyle::SP_MessageBoxWarning;
    case NoticeKind::kError:
      return QStyle::SP_MessageBoxCritical;
    case NoticeKind::kInformation:
      return QStyle::SP_MessageBoxInformation;
    case NoticeKind::kQuestion:
      return QStyle::SP_MessageBoxQuestion;
    case NoticeKind::kPlain:
      break;
  }
  return std::nullopt;
}

// The available geometry of the parent's screen, or of the primary screen when there is no parent;
// Qt leaves task bars and docks out of it.
QRect ScreenRoom(const QWidget* parent) {
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  return screen->availableGeometry();
}

}  // namespace

NoticeBox::NoticeBox(QWidget* parent, const Message& message)
    : QDialog(parent), icon_(NoticeIcon(message.kind)) {
  setWindowTitle(QString::fromStdString(message.title));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QGridLayout(this);

  if (icon_) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(*icon_, nullptr, this).pixmap(size, size));
    layout->addWidget(picture, 0, 0, Qt::AlignTop);
  }

  const QRect room = ScreenRoom(parent);
  text_ = new QLabel(QString::fromStdString(message.text));
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The widest line as drawn before wrapping; splitting on newlines makes each paragraph count
  // alone. E.g. lines of 300 and 900 pixels on a 1920-wide screen give min(902, 1152) = 902; on a
  // 1280-wide screen the cap is 768 and the text wraps.
  int natural = 0;
  for (const QString& line : text_->text().split('\n'))
    natural = std::max(natural, text_->fontMetrics().horizontalAdvance(line));
  const int width =
      std::min(natural + 2, static_cast<int>(room.width() * kTextWidthShare));  // +2: rounding
  text_->setFixedWidth(width);

  area_ = new QScrollArea(this);
  area_->setFrameShape(QFrame::NoFrame);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setWidget(text_);
  // Not resizable, so the label keeps its fixed width and the wrapped height adjustSize gives it,
  // and the area scrolls it instead of squeezing it.
  area_->setWidgetResizable(false);
  text_->adjustSize();
  area_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(area_, 0, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons, 1, 0, 1, 2);

  // The whole text where the screen has room; what it has not, scrolls.
  const int textHeight = text_->heightForWidth(width);
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Room for a vertical scroll bar is kept beside the text, so a bar that appears never covers or
  // rewraps it; the horizontal bar is always off.
  area_->setFixedWidth(width + scrollBar);
  area_->setMinimumHeight(0);
  // Activating the layout first makes the box's sizeHint count the icon, buttons and margins, so
  // rest is what the box needs besides the text area.
  layout->activate();
  const int rest = sizeHint().height() - area_->sizeHint().height();
  // E.g. a 1080-high screen with 150 pixels of rest leaves 1080 - 96 - 150 = 834 for the text; the
  // max with 0 keeps a tiny screen from giving a negative height.
  const int roomForText = room.height() - 2 * kScreenMargin - rest;
  area_->setFixedHeight(std::max(0, std::min(textHeight, roomForText)));
  adjustSize();
  ok_->setFocus();
}

QString NoticeBox::Text() const {
  return text_->text();
}

std::unique_ptr<NoticeBox> MakeNoticeBox(QWidget* parent, const Message& message) {
  return std::make_unique<NoticeBox>(parent, message);
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const FileDialogDesign& design,
                                            const QString& folder) {
  auto dialog = std::make_unique<QFileDialog>(parent, design.title, folder);
  QStringList filters;
  for (const FileFilter& filter : design.filters) {
    // "*.*" means every file; on Linux that pattern would want a dot in the name.
    const QString pattern = QString(filter.pattern) == "*.*" ? "*" : filter.pattern;
    filters << QString("%1 (%2)").arg(filter.label, pattern);
  }
  dialog->setNameFilters(filters);
  dialog->setDefaultSuffix(design.defaultExtension);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  return dialog;
}

}  // namespace vorobsl
