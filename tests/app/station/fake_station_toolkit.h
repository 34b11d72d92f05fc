// A toolkit for the station window's logic: it keeps what the form set and
// the tiles it drew, answers its dialogs from a script, and runs the work the
// form posts on the test's thread when the test says.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/station/station_form.h"
#include "app/station/station_toolkit.h"

namespace vorobsl::testing {

class FakeStationToolkit final : public StationToolkit {
 public:
  void SetCaption(const std::string& text) override { caption = text; }
  void SetText(StationControl c, const std::string& text) override { texts[c] = text; }
  void SetEnabled(StationControl c, bool enabled) override { enabledControls[c] = enabled; }
  void SetChecked(StationControl c, bool checked) override { checks[c] = checked; }
  bool Checked(StationControl c) override { return checks[c]; }
  void ShowTile(size_t index, const TileView& tile) override {
    if (tiles.size() <= index) tiles.resize(index + 1);
    tiles[index] = tile;
  }
  void Bell() override { ++bells; }
  void Notice(const Message& message) override { notices.push_back(message); }
  bool Confirm(const Message& question) override {
    questions.push_back(question);
    return answerOk;
  }
  std::optional<std::string> ChooseFirmware() override { return chosenFile; }
  void ShowReport(const ReportTable& table) override { report = table; }
  void Post(std::function<void()> work) override {
    const std::lock_guard<std::mutex> hold(lock_);
    posted_.push_back(std::move(work));
    arrived_.notify_all();
  }
  // As the close box: the form may refuse.
  void Close() override { closed = form->CloseQuery(); }

  // Runs what the form posted, as the window's thread would, until done()
  // holds; false when it never does (only a broken form waits this long).
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      std::function<void()> work;
      {
        std::unique_lock<std::mutex> hold(lock_);
        if (!arrived_.wait_until(hold, deadline, [this] { return !posted_.empty(); })) {
          return false;
        }
        work = std::move(posted_.front());
        posted_.pop_front();
      }
      work();
    }
    return true;
  }
  bool Enabled(StationControl c) { return enabledControls[c]; }
  const std::string& Text(StationControl c) { return texts[c]; }

  StationForm* form = nullptr;
  std::string caption;
  std::map<StationControl, std::string> texts;
  std::map<StationControl, bool> enabledControls;
  std::map<StationControl, bool> checks;
  std::vector<TileView> tiles;
  int bells = 0;
  std::vector<Message> notices;
  std::vector<Message> questions;
  bool answerOk = true;
  std::optional<std::string> chosenFile;
  std::optional<ReportTable> report;
  bool closed = false;

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace vorobsl::testing
