// What both Win32 windows do alike for the Toolkit their logic is written
// against: the caption, the notice box, the OK/Cancel question, work posted
// from other threads and closing. A window derives from
// Win32Toolkit<ItsToolkit> and sets window_ as it is made.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "app/message.h"
#include "app/win32/notice_box.h"
#include "app/win32/posted_work.h"
#include "app/win32/window_kit.h"

namespace vorobsl {

template <class Interface>
class Win32Toolkit : public Interface {
 public:
  void SetCaption(const std::string& caption) override { SetUtf8Text(window_, caption); }
  void Notice(const Message& message) override { ShowNoticeBox(window_, message); }
  bool Confirm(const Message& question) override { return AskOkCancel(window_, question); }
  void Post(std::function<void()> task) override { posted_.Post(std::move(task)); }
  void Close() override { SendMessageA(window_, WM_CLOSE, 0, 0); }

 protected:
  // Before the window's form, made later: other threads may post until the
  // form is gone.
  PostedWork posted_;
  HWND window_ = nullptr;
};

}  // namespace vorobsl
