// The station's Win32 window under Wine, on a display, as the Qt binding's
// is tested: the controls StationForm sets, Start and Stop through their
// buttons, tiles painted in their outcome's colour from updates ending on
// other threads, today's report beside the window, and a close that waits
// for the updates. Each test runs the window's own message loop, driven by a
// script of steps on a timer of the same thread: each step waits for what it
// names, then acts.
#include "app/win32/station/station_window.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/window_kit.h"
#include "host/result_codes.h"
#include "tests/app/station/scripted_station_window.h"

namespace vorobsl {
namespace {

using C = StationControl;

using ScriptedStationWindow = testing::ScriptedStationWindow<StationWindow>;

// Posts a key as the keyboard would send it to the focus.
void Key(WPARAM key) {
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

struct Step {
  std::function<bool()> until;  // what the step waits for
  std::function<void()> then;
};

thread_local std::function<void()> tTick;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (tTick) tTick();
}

class Win32StationWindowTest : public ::testing::Test, protected testing::StationWindowBench {
 protected:
  Win32StationWindowTest()
      : window_(std::make_unique<ScriptedStationWindow>(GetModuleHandleA(nullptr), WindowSetup())) {
    window_->Show(SW_SHOWNORMAL);
  }

  // Runs the message loop through the steps, one after another, until the
  // window is gone; the test's time limit ends one whose wait never ends.
  void Run(std::vector<Step> steps) {
    size_t next = 0;
    const DWORD deadline = GetTickCount() + 60000;
    tTick = [&] {
      if (GetTickCount() > deadline) {
        ADD_FAILURE() << "step " << next << " waited in vain";
        tTick = nullptr;
        updates_.Poke();
        DestroyWindow(window_->MainWindow());
        return;
      }
      while (next < steps.size() && steps[next].until()) {
        const Step& step = steps[next++];
        step.then();
      }
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, Tick);
    window_->Run();
    KillTimer(nullptr, timer);
    tTick = nullptr;
    EXPECT_EQ(next, steps.size()) << "the window closed before the script's end";
  }

  std::string Text(C control) const { return Utf8Text(window_->Widget(control)); }
  bool Enabled(C control) const { return IsWindowEnabled(window_->Widget(control)) != 0; }
  void Click(C control) { SendMessageA(window_->Widget(control), BM_CLICK, 0, 0); }
  bool TileSays(size_t index, const std::string& text) const {
    const std::vector<TileView>& tiles = window_->Tiles();
    return index < tiles.size() && tiles[index].status.find(text) != std::string::npos;
  }
  std::optional<StationWindow::PaintedTile> Painted(size_t index) const {
    return window_->Painted(index);
  }
  static bool Always() { return true; }

  std::unique_ptr<ScriptedStationWindow> window_;
};

TEST_F(Win32StationWindowTest, TilesFollowTheUpdatesAndTheReportIsAClickAway) {
  Run({
      {Always,
       [&] {
         EXPECT_EQ(Utf8Text(window_->MainWindow()), "VoroBSL Production Station");
         EXPECT_EQ(Text(C::kFirmware), "Firmware: Tz3k 2.04 (built in)");
         EXPECT_FALSE(Enabled(C::kChooseFirmware));
         EXPECT_TRUE(window_->Checked(C::kAnswerYes));
         Click(C::kStart);
       }},
      {[&] { return !window_->notices.empty(); },
       [&] {
         EXPECT_EQ(window_->notices[0].title, "Data Erase Warning");
         EXPECT_EQ(Text(C::kStart), "Stop");
         EXPECT_FALSE(Enabled(C::kForce));
         watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}, {"/w/usb-b", "/dev/ttyUSB1"}});
       }},
      {[&] { return TileSays(0, "Uploading") && TileSays(1, "Uploading"); },
       [&] {
         updates_.SetResult("/w/usb-b", kBatteryLow);
         updates_.Release("/w/usb-a");
         updates_.Release("/w/usb-b");
       }},
      // The counts as UTF-8 through the window's own text, "·" and all.
      {[&] { return Text(C::kCounts) == "1 updated · 1 failed · 0 up to date (2 instruments)"; },
       [&] { UpdateWindow(window_->TilesView()); }},
      {[&] { return Painted(0) && Painted(1) && !Painted(0)->bar && !Painted(1)->bar; },
       [&] {
         for (size_t i : {0u, 1u}) {
           const TileView& tile = window_->Tiles()[i];
           const bool updated = tile.port.find("usb-a") != std::string::npos;
           EXPECT_NE(tile.status.find(updated ? "updated to 2.04" : "failed (error -130)"),
                     std::string::npos)
               << tile.status;
           // Green updated, red failed, as the Qt window's tiles.
           EXPECT_EQ(Painted(i)->colour, updated ? RGB(0xc9, 0xef, 0xc4) : RGB(0xf5, 0xb8, 0xb5));
         }
         Click(C::kReport);
       }},
      {[&] {
         return window_->ReportWindow() != nullptr && IsWindowVisible(window_->ReportWindow());
       },
       [&] {
         HWND table = FindWindowExA(window_->ReportWindow(), nullptr, WC_LISTVIEWA, nullptr);
         ASSERT_NE(table, nullptr);
         EXPECT_EQ(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0), 2);
         // Every column in sight, the last (Seconds) included.
         HWND header = reinterpret_cast<HWND>(SendMessageA(table, LVM_GETHEADER, 0, 0));
         const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
         int across = 0;
         for (int c = 0; c < columns; ++c)
           across += static_cast<int>(SendMessageA(table, LVM_GETCOLUMNWIDTH, c, 0));
         RECT client{};
         GetClientRect(table, &client);
         EXPECT_LE(across, client.right);
         wchar_t last[32] = {};
         LVCOLUMNW column{};
         column.mask = LVCF_TEXT;
         column.pszText = last;
         column.cchTextMax = 32;
         SendMessageW(table, LVM_GETCOLUMNW, columns - 1, reinterpret_cast<LPARAM>(&column));
         EXPECT_EQ(Utf8(last), "Seconds");
         // Beside the window, not over it: the station's own window still answers.
         EXPECT_TRUE(IsWindowEnabled(window_->MainWindow()));
         // Enter closes it.
         Key(VK_RETURN);
       }},
      {[&] { return window_->ReportWindow() == nullptr; },
       [&] {
         Click(C::kStart);
         updates_.Poke();
       }},
      {[&] { return !window_->Form().Running(); },
       [&] {
         EXPECT_EQ(Text(C::kStart), "Start");
         EXPECT_TRUE(Enabled(C::kForce));
         window_->Close();
       }},
  });
}

// The window keeps to the screen, as many tile columns as its width holds (a
// monitor at 150 % holds fewer); Enter starts the station wherever the focus
// is, a box just ticked included.
TEST_F(Win32StationWindowTest, WindowAndTilesKeepToTheScreenAndEnterStarts) {
  RECT view{};
  Run({
      {Always,
       [&] {
         RECT frame{};
         GetWindowRect(window_->MainWindow(), &frame);
         const RECT work = WorkArea(window_->MainWindow());
         EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top &&
                     frame.right <= work.right && frame.bottom <= work.bottom);
         SetFocus(window_->Widget(C::kForce));
         Key(VK_SPACE);
       }},
      {[&] { return window_->Checked(C::kForce); }, [&] { Key(VK_RETURN); }},
      {[&] { return window_->Form().Running(); },
       [&] {
         EXPECT_EQ(Text(C::kStart), "Stop");
         watch_->Set(testing::kFiveAdapters);
       }},
      {[&] {
         if (window_->Tiles().size() == 5) UpdateWindow(window_->TilesView());
         return Painted(4).has_value();
       },
       [&] {
         GetClientRect(window_->TilesView(), &view);
         for (size_t i = 0; i < 5; ++i) {
           // Side by side only as far as the window is wide.
           EXPECT_LE(Painted(i)->frame.right, view.right) << i;
         }
         Click(C::kStart);
         updates_.Poke();
       }},
      {[&] { return !window_->Form().Running(); }, [&] { window_->Close(); }},
  });
}

// Closed while the station runs, the window stays until the updates are over.
TEST_F(Win32StationWindowTest, ClosingWaitsForTheUpdatesThatRun) {
  Run({
      {Always, [&] { Click(C::kStart); }},
      {[&] { return watch_ != nullptr; },
       [&] {
         watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}});
       }},
      {[&] { return TileSays(0, "Uploading"); },
       [&] {
         window_->Close();
         EXPECT_TRUE(IsWindowVisible(window_->MainWindow()));
         updates_.Poke();
       }},
  });
  EXPECT_EQ(window_->MainWindow(), nullptr);
}

}  // namespace
}  // namespace vorobsl
