// What both Qt windows do alike for the Toolkit their logic is written
// against: the caption, the OK/Cancel question, work posted from other
// threads and closing. A window derives from QtToolkit<ItsToolkit>, handing
// it itself.
#pragma once

#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/message.h"

namespace vorobsl {

// The system message box: the exclamation icon with OK and Cancel, or OK alone.
std::unique_ptr<QMessageBox> MakeSystemBox(QWidget* parent, const Message& message,
                                           bool withCancel);

template <class Interface>
class QtToolkit : public Interface {
 public:
  explicit QtToolkit(QWidget* window) : window_(window) {}

  void SetCaption(const std::string& caption) override {
    window_->setWindowTitle(QString::fromStdString(caption));
  }
  bool Confirm(const Message& question) override {
    return MakeSystemBox(window_, question, true)->exec() == QMessageBox::Ok;
  }
  void Post(std::function<void()> task) override {
    // Queued to the window's thread; dropped with the window should it go first.
    QMetaObject::invokeMethod(window_, std::move(task), Qt::QueuedConnection);
  }
  void Close() override { window_->close(); }

 private:
  QWidget* const window_;
};

}  // namespace vorobsl
