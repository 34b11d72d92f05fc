// The window's modal dialogs as Qt builds them; the caller shows them.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <memory>

#include "app/update_view.h"
#include "app/window/form_design.h"

namespace vorobsl {

// ShowNotice's dialog: the title as caption, the icon of kind and one OK
// button that is the default; over parent and on top.
std::unique_ptr<QMessageBox> MakeNoticeBox(QWidget* parent, const QString& text,
                                           const QString& title, NoticeKind kind);
// The system message box: the exclamation icon with OK and Cancel, or OK alone.
std::unique_ptr<QMessageBox> MakeSystemBox(QWidget* parent, const QString& text,
                                           const QString& title, bool withCancel);
// OpenDialog1: an existing file, starting in folder.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const FileDialogDesign& design,
                                            const QString& folder);

}  // namespace vorobsl
