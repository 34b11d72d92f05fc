// The window's modal dialogs as Qt builds them; the caller shows them.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <memory>

#include "app/message.h"
#include "app/window/form_design.h"

namespace vorobsl {

// ShowNotice's dialog: the title as caption, the icon of the message's kind
// and one OK button that is the default; over parent and on top.
std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* parent, const Message& message);
// The system message box: the exclamation icon with OK and Cancel, or OK alone.
std::unique_ptr<QMessageBox> MakeSystemBox(QWidget* parent, const Message& message,
                                           bool withCancel);
// OpenDialog1: an existing file, starting in folder.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const FileDialogDesign& design,
                                            const QString& folder);

}  // namespace vorobsl
