// How quickly the window answers the keyboard, idle and in the middle of an
// update at wire speed. A key press travels as a user's does, through the X
// server (XTest) to the window: Alt+F opens the File menu, and the time from
// the press to the menu's first paint is one sample; Escape closes the menu.
// The presses come from a thread of their own, so a window that stalls is
// measured, not waited for.
//
// Prints the median and the 99th percentile of each phase, and their ratios.
// Usage (on an X display, the simulated instrument's port offered through
// VOROBSL_EXTRA_PORTS): window_latency [PRESSES]   (default 50)
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/qt/frm_main.h"
#include "app/qt/qt_settings_store.h"
#include "app/window/extra_port_source.h"
#include "bench/x_keyboard.h"

namespace vorobsl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPaintWait = std::chrono::seconds(5);
constexpr auto kBetweenPresses = std::chrono::milliseconds(60);
constexpr int kUploadStart = 25;  // the bar's position once the upload has begun
constexpr int kUploadEnd = 92;    // ... and once it is over

// What the window's thread sees of the menu: when it painted first, and
// whether it is open.
class MenuWatch final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (qobject_cast<QMenu*>(watched) != nullptr) {
      if (event->type() == QEvent::Paint) Note(true);
      if (event->type() == QEvent::Hide) Note(false);
    }
    return false;
  }

  // Forgets the last paint before a press.
  void Arm() {
    const std::lock_guard lock(mutex_);
    painted_.reset();
  }
  std::optional<Clock::time_point> WaitForPaint() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPaintWait, [this] { return painted_.has_value(); });
    return painted_;
  }
  bool WaitForClosed() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPaintWait, [this] { return !open_; });
  }

 private:
  void Note(bool paint) {
    {
      const std::lock_guard lock(mutex_);
      if (paint && !painted_) painted_ = Clock::now();
      open_ = paint;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> painted_;
  bool open_ = false;
};

struct Figures {
  double median = 0;
  double p99 = 0;
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double share) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(share * static_cast<double>(ms.size())))];
  };
  return {at(0.5), at(0.99)};
}

// Presses Alt+F count times, each after the last menu has closed: the
// milliseconds from each press to the menu's paint; none when one never came.
std::optional<std::vector<double>> Sample(XKeyboard& keyboard, MenuWatch& watch, int count) {
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    watch.Arm();
    const Clock::time_point pressed = Clock::now();
    keyboard.Press({"Alt_L", "f"});
    const std::optional<Clock::time_point> painted = watch.WaitForPaint();
    if (!painted) return std::nullopt;
    ms.push_back(std::chrono::duration<double, std::milli>(*painted - pressed).count());
    keyboard.Press({"Escape"});
    if (!watch.WaitForClosed()) return std::nullopt;
    std::this_thread::sleep_for(kBetweenPresses);
  }
  return ms;
}

int Run(int argc, char** argv) {
  const int presses = argc > 1 ? std::atoi(argv[1]) : 50;
  QApplication application(argc, argv);
  const std::unique_ptr<PortSource> ports = MakeWindowPortSource();
  QtSettingsStore settings;
  FormSetup setup;
  setup.arguments = {"-rep"};  // no erase warning over the window
  setup.ports = ports.get();
  setup.settings = &settings;
  TfrmMain window(std::move(setup));
  MenuWatch watch;
  application.installEventFilter(&watch);
  window.show();
  window.activateWindow();

  std::atomic<int> bar{0};
  QObject::connect(static_cast<QProgressBar*>(window.Widget(Control::kStatusBar)),
                   &QProgressBar::valueChanged, [&](int value) { bar = value; });
  int status = 0;
  std::thread typist([&] {
    XKeyboard keyboard;
    const auto quit = [&](int code) {
      status = code;
      QMetaObject::invokeMethod(&application, [] { QApplication::exit(); });
    };
    if (!keyboard.Ready()) return quit(2);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the window up and focused
    const std::optional<std::vector<double>> idle = Sample(keyboard, watch, presses);
    if (!idle) return quit(3);
    QMetaObject::invokeMethod(
        &window, [&] { static_cast<QPushButton*>(window.Widget(Control::kBtnStart))->click(); });
    while (bar < kUploadStart)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::optional<std::vector<double>> busy = Sample(keyboard, watch, presses);
    if (!busy) return quit(3);
    const int barAfter = bar;
    const Figures i = Summarise(*idle);
    const Figures b = Summarise(*busy);
    std::printf("idle:       median %6.1f ms, 99th percentile %6.1f ms (%d presses)\n", i.median,
                i.p99, presses);
    std::printf("mid-upload: median %6.1f ms, 99th percentile %6.1f ms (bar %d to %d)\n", b.median,
                b.p99, kUploadStart, barAfter);
    std::printf("ratio to idle: median %.2f, 99th percentile %.2f\n", b.median / i.median,
                b.p99 / i.p99);
    std::printf("goals: 99th percentile mid-upload under 50 ms, ratio under 1.5\n");
    if (barAfter >= kUploadEnd) std::printf("note: the presses outlasted the upload\n");
    std::fflush(stdout);
    // The instrument is not left half programmed: the update ends first.
    QMetaObject::invokeMethod(&window, [&] {
      auto* check = new QTimer(&window);
      QObject::connect(check, &QTimer::timeout, [&] {
        if (!window.Form().State().updating) QApplication::exit();
      });
      check->start(100);
    });
  });
  const int exitCode = QApplication::exec();
  typist.join();
  return status != 0 ? status : exitCode;
}

}  // namespace
}  // namespace vorobsl

int main(int argc, char** argv) {
  return vorobsl::Run(argc, argv);
}
