// The window's modal dialogs as Qt builds them; the caller shows them.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStyle>
#include <memory>
#include <optional>

#include "app/message.h"
#include "app/qt/toolkit_window.h"
#include "app/window/form_design.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace vorobsl {

// ShowNotice's dialog: the title as caption, the icon of the message's kind
// and one OK button that is the default; over its parent and on top. It is
// as large as its text within the screen's room, and scrolls beyond that
// (Help is taller than a small or magnified screen).
class NoticeBox final : public QDialog {
 public:
  NoticeBox(QWidget* parent, const Message& message);

  QString Text() const;
  std::optional<QStyle::StandardPixmap> Icon() const { return icon_; }
  QPushButton* OkButton() const { return ok_; }
  QScrollArea* TextArea() const { return area_; }

 private:
  std::optional<QStyle::StandardPixmap> icon_;
  QLabel* text_;
  QScrollArea* area_;
  QPushButton* ok_;
};

std::unique_ptr<NoticeBox> MakeNoticeBox(QWidget* parent, const Message& message);
// OpenDialog1: an existing file, starting in folder.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const FileDialogDesign& design,
                                            const QString& folder);

}  // namespace vorobsl
