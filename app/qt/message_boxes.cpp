#include "app/qt/message_boxes.h"

#include <QStringList>

namespace vorobsl {

namespace {

QMessageBox::Icon IconOf(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::kWarning:
      return QMessageBox::Warning;
    case NoticeKind::kError:
      return QMessageBox::Critical;
    case NoticeKind::kInformation:
      return QMessageBox::Information;
    case NoticeKind::kQuestion:
      return QMessageBox::Question;
    case NoticeKind::kPlain:
      break;
  }
  return QMessageBox::NoIcon;
}

std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, const Message& message,
                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
  auto box = std::make_unique<QMessageBox>(icon, QString::fromStdString(message.title),
                                           QString::fromStdString(message.text), buttons, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* parent, const Message& message) {
  return MakeBox(parent, message, IconOf(message.kind), QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> MakeSystemBox(QWidget* parent, const Message& message,
                                           bool withCancel) {
  return MakeBox(parent, message, QMessageBox::Warning,
                 withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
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
