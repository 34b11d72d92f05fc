// A toolkit for the window logic's tests: it starts from the design, keeps
// what the form set, records what it showed and answers questions and the
// file dialog from a script. Timers fire only when the test says so.
//
// The test's thread is the window's: what the update's thread posts waits
// until the test runs it (RunUntil), and a notice may be held open, running
// what is posted meanwhile as a modal box's own loop does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/window/main_form.h"
#include "app/window/window_toolkit.h"

namespace vorobsl::testing {

struct ControlState {
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool checked = false;
};

class FakeToolkit final : public WindowToolkit {
 public:
  FakeToolkit() {
    for (const ControlDesign& c : FormControls())
      controls[c.id] = {c.text, true, c.visible, false};
    for (const MenuDesign& menu : FormMenus()) {
      for (const MenuItemDesign& item : menu.items) {
        if (item.id != Control::kNone)
          controls[item.id] = {item.caption, item.enabled, item.visible};
      }
    }
  }

  void SetCaption(const std::string& text) override { caption = text; }
  void SetApplicationTitle(const std::string& title) override { applicationTitle = title; }
  void SetText(Control c, const std::string& text) override { controls[c].text = text; }
  std::string Text(Control c) override { return controls[c].text; }
  void SetEnabled(Control c, bool enabled) override { controls[c].enabled = enabled; }
  void SetVisible(Control c, bool visible) override { controls[c].visible = visible; }
  void SetChecked(Control c, bool checked) override { controls[c].checked = checked; }
  void SetFocus(Control c) override { focus = c; }
  void SetDefaultButton(Control button) override { defaultButton = button; }
  void SetItems(Control, const std::vector<std::string>& list, int selected) override {
    items = list;
    selectedItem = selected;
  }
  void SetPosition(Control, int position) override { positions.push_back(position); }
  void ArmTimer(Timer timer) override {
    armed.insert(timer);
    arms.push_back(timer);
  }
  void DisarmTimer(Timer timer) override { armed.erase(timer); }
  void SetWaitCursor(bool on) override { waitCursor = on; }
  void Beep(Sound sound) override { beeps.push_back(sound); }
  void Notice(const Message& message) override {
    notices.push_back(message);
    HoldOpen();
  }
  bool Confirm(const Message& question) override {
    questions.push_back(question);
    if (onQuestion) onQuestion();
    return answerOk;
  }
  void Alert(const Message& message) override {
    alerts.push_back(message);
    HoldOpen();
  }
  void DismissBox() override {
    ++dismissed;
    Wake();
  }
  std::optional<std::string> ChooseFile(const FileDialogDesign&) override {
    ++fileDialogs;
    return chosenFile;
  }
  void Post(std::function<void()> task) override {
    {
      const std::lock_guard lock(queue_->mutex);
      queue_->posted.push_back(std::move(task));
      ++queue_->news;
    }
    queue_->wake.notify_all();
  }
  // As a window's close box: the form may refuse.
  void Close() override {
    if (!form->CloseQuery()) return;
    form->FormClose();
    closed = true;
  }

  // Fires a timer the form armed, as its interval has passed.
  bool Fire(Timer timer) {
    if (armed.count(timer) == 0) return false;
    form->TimerFired(timer);
    return true;
  }
  // Runs what is posted, as the window's event loop does, until done() holds
  // (asked before each task, and again whenever Wake is called); false when
  // it never does. The time limit only ends a test that would hang.
  bool RunUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      uint64_t seen = 0;
      {
        const std::lock_guard lock(queue_->mutex);
        seen = queue_->news;
      }
      if (done()) return true;
      std::unique_lock lock(queue_->mutex);
      if (queue_->posted.empty()) {
        if (!queue_->wake.wait_until(lock, limit, [&] { return queue_->news != seen; })) {
          return false;
        }
        continue;
      }
      const std::function<void()> task = std::move(queue_->posted.front());
      queue_->posted.pop_front();
      lock.unlock();
      task();
    }
  }
  // Has RunUntil ask its condition again; any thread may call it.
  void Wake() {
    {
      const std::lock_guard lock(queue_->mutex);
      ++queue_->news;
    }
    queue_->wake.notify_all();
  }

  bool Enabled(Control c) { return controls[c].enabled; }
  bool Visible(Control c) { return controls[c].visible; }
  bool Checked(Control c) { return controls[c].checked; }
  const std::string& TextOf(Control c) { return controls[c].text; }

  MainForm* form = nullptr;
  std::map<Control, ControlState> controls;
  std::string caption = kDesignCaption;
  std::string applicationTitle = kDesignApplicationTitle;
  std::optional<Control> focus;
  Control defaultButton = Control::kBtnStart;
  std::vector<std::string> items;
  int selectedItem = -1;
  std::vector<int> positions;
  std::set<Timer> armed;
  std::vector<Timer> arms;
  bool waitCursor = false;
  std::vector<Sound> beeps;
  std::vector<Message> notices;
  std::vector<Message> questions;
  std::vector<Message> alerts;
  bool answerOk = true;
  std::optional<std::string> chosenFile;
  int fileDialogs = 0;
  // When set, a notice or an alert stays open until it holds, or the form
  // dismisses it.
  std::function<bool()> noticeOpenUntil;
  int dismissed = 0;                 // boxes the form closed itself
  std::function<void()> onQuestion;  // runs while a question is open
  bool closed = false;

 private:
  void HoldOpen() {
    if (!noticeOpenUntil) return;
    const int before = dismissed;
    const std::function<bool()> until = noticeOpenUntil;
    EXPECT_TRUE(RunUntil([&] { return dismissed != before || until(); }))
        << "the box was never told to close";
  }

  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
    uint64_t news = 0;  // posts and wakes so far
  };
  std::unique_ptr<Queue> queue_ = std::make_unique<Queue>();
};

// Settings kept in memory, as a store that may refuse to write.
class MemorySettings final : public SettingsStore {
 public:
  StoredSettings Read() override { return stored; }
  bool Write(const StoredSettings& settings) override {
    ++writes;
    if (!writable) return false;
    stored = settings;
    return true;
  }

  StoredSettings stored;
  bool writable = true;
  int writes = 0;
};

}  // namespace vorobsl::testing
