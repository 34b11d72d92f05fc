// The station's watch on Windows: the USB adapters among the comm ports,
// read again when the system announces a comm port's arrival or removal, and
// each second besides (a driver without the comm-port interface announces
// nothing). A folder of port links is Linux's: there is none here.
#include <windows.h>

#include <dbt.h>
#include <initguid.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/station/port_watch.h"
#include "serial/port_source.h"

namespace vorobsl {

namespace {

// GUID_DEVINTERFACE_COMPORT, spelled out: not every SDK's headers carry it.
DEFINE_GUID(kComPortInterface, 0x86E0D1E0L, 0x8089, 0x11D0, 0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30,
            0x1F, 0x73);

constexpr std::chrono::milliseconds kRescan{1000};

class Win32PortWatch final : public PortWatch {
 public:
  Win32PortWatch() : listener_([this] { Listen(); }) {}

  ~Win32PortWatch() override {
    {
      std::unique_lock<std::mutex> hold(lock_);
      listening_.wait(hold, [this] { return listenerReady_; });
      if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    }
    listener_.join();
  }

  Win32PortWatch(const Win32PortWatch&) = delete;
  Win32PortWatch& operator=(const Win32PortWatch&) = delete;

  // Only USB adapters are instruments: a built-in or a card's port is not
  // plugged and unplugged at the bench.
  std::vector<WatchedPort> Ports() override {
    lastScan_ = Clock::now();
    std::vector<PortCandidate> listed;
    source_->List(&listed);
    std::vector<WatchedPort> ports;
    for (const PortCandidate& port : listed) {
      if (port.isUsb) ports.push_back({port.name, ""});
    }
    return ports;
  }

  bool Wait(uint32_t timeoutMs) override {
    const auto due = lastScan_ + kRescan;
    std::unique_lock<std::mutex> hold(lock_);
    const auto until = std::min(due, Clock::now() + std::chrono::milliseconds(timeoutMs));
    wake_.wait_until(hold, until, [this] { return woken_ || changed_; });
    const bool changed = changed_;
    const bool woken = woken_;
    woken_ = changed_ = false;
    return changed || (!woken && Clock::now() >= due);
  }

  void Wake() override {
    const std::lock_guard<std::mutex> hold(lock_);
    woken_ = true;
    wake_.notify_all();
  }

 private:
  using Clock = std::chrono::steady_clock;

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* watch = reinterpret_cast<Win32PortWatch*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && watch != nullptr &&
        (w == DBT_DEVICEARRIVAL || w == DBT_DEVICEREMOVECOMPLETE)) {
      const std::lock_guard<std::mutex> hold(watch->lock_);
      watch->changed_ = true;
      watch->wake_.notify_all();
      return TRUE;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, w, l);
  }

  // The listener's thread: a message-only window that the system tells of
  // comm-port interfaces coming and going, until the watch ends. Without it
  // the rescan still finds every change.
  void Listen() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VoroBSLPortWatch";
    RegisterClassA(&windowClass);  // fails harmlessly when a former watch registered it
    const HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    HDEVNOTIFY notification = nullptr;
    if (window != nullptr) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      DEV_BROADCAST_DEVICEINTERFACE_A filter{};
      filter.dbcc_size = sizeof filter;
      filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
      filter.dbcc_classguid = kComPortInterface;
      notification = RegisterDeviceNotificationA(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    {
      const std::lock_guard<std::mutex> hold(lock_);
      window_ = window;
      listenerReady_ = true;
      listening_.notify_all();
    }
    if (window == nullptr) return;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
      DispatchMessageA(&message);
    if (notification != nullptr) UnregisterDeviceNotification(notification);
  }

  const std::unique_ptr<PortSource> source_ = MakeSystemPortSource();
  Clock::time_point lastScan_{};
  std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool changed_ = false;
  std::condition_variable listening_;
  bool listenerReady_ = false;
  HWND window_ = nullptr;
  std::thread listener_;  // last: it starts once the rest is in place
};

}  // namespace

// There is no folder of links on Windows (SystemWatchHelp is null): folder is
// never given here.
std::unique_ptr<PortWatch> MakeSystemPortWatch(const std::string&) {
  return std::make_unique<Win32PortWatch>();
}

std::string SystemWatchFolder() {
  return "";
}

const char* SystemWatchHelp() {
  return nullptr;
}

}  // namespace vorobsl
