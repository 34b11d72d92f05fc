/*
 * Builds the shared warning message box, which the caller owns through the returned pointer and
 * shows as it needs.
 */
#include "app/qt/toolkit_window.h"

namespace vorobsl {

std::unique_ptr<QMessageBox> MakeSystemBox(QWidget* parent, const Message& message,
                                           bool withCancel) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Warning, QString::fromStdString(message.title),
      QString::fromStdString(message.text),
      withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
  // OK is the default button, so Enter accepts it, and the box stays above other windows.
  box->setDefaultButton(QMessageBox::Ok);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  return box;
}

}  // namespace vorobsl
