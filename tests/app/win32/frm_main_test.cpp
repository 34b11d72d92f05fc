// The Win32 window under Wine, on a display: built at the monitor's scale,
// its keyboard interface (tab stops, the first focus, Enter and the default
// button, the accelerators of hidden and greyed-out items), its boxes within
// the screen, and a box left open mid-update while the instrument goes on
// hearing frames. Each test runs the window's own message loop, driven by a
// script on a timer of the same thread, which also runs inside a box's loop.
#include "app/win32/frm_main.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/window/enter_cases.h"
#include "tests/app/window/fake_toolkit.h"
#include "tests/app/window/frame_gate.h"
#include "tests/app/window/scripted_window.h"
#include "tests/app/window/simulated_tz3k.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using C = Control;

using ScriptedFrmMain = testing::ScriptedWindow<TfrmMain>;

// The script: called every few milliseconds on the window's thread until the
// window has closed; the test's time limit ends one that would hang.
thread_local std::function<void()> tStep;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD) {
  if (tStep) tStep();
}

// What the design's pixels are at this test's scale (VOROBSL_TEST_DPI, or 96).
UINT ExpectedDpi() {
  const char* dpi = std::getenv("VOROBSL_TEST_DPI");
  return dpi != nullptr ? static_cast<UINT>(std::atoi(dpi)) : 96;
}

// Whether the whole window, frame and all, lies in its monitor's work area.
bool WithinWorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT frame{};
  GetWindowRect(window, &frame);
  const RECT& work = monitor.rcWork;
  return frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
         frame.bottom <= work.bottom;
}

// Posts a key as the keyboard would send it to the focus, Ctrl held or not.
void Key(WPARAM key, bool ctrl = false) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
  HWND focus = GetFocus();
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void Open(std::vector<std::string> arguments = {"-rep"}) {
    window_ = std::make_unique<ScriptedFrmMain>(
        GetModuleHandleA(nullptr), testing::WindowSetup(std::move(arguments), dir_.File("data"),
                                                        &ports_, &settings_, engine_));
    window_->Show(SW_SHOWNORMAL);
  }

  // Runs the message loop with step as the script until the window closes.
  void Run(std::function<void()> step) {
    const DWORD deadline = GetTickCount() + 60000;
    tStep = [this, step, deadline] {
      if (GetTickCount() > deadline) {
        ADD_FAILURE() << "the script never ended";
        tStep = nullptr;
        DestroyWindow(window_->MainWindow());
        return;
      }
      step();
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, RunStep);
    window_->Run();
    KillTimer(nullptr, timer);
    tStep = nullptr;
  }

  HWND Widget(Control control) { return window_->Widget(control); }
  // Whether the menu bar offers an item of this caption.
  bool InMenu(const std::string& caption) {
    HMENU bar = GetMenu(window_->MainWindow());
    for (int m = 0; m < GetMenuItemCount(bar); ++m) {
      HMENU menu = GetSubMenu(bar, m);
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text).rfind(caption, 0) == 0) return true;
      }
    }
    return false;
  }
  bool Updating() { return window_->Form().State().updating; }
  LONG_PTR Style(Control control) { return GetWindowLongPtrA(Widget(control), GWL_STYLE); }

  testing::TempDir dir_;
  testing::ScriptedPortSource ports_;
  testing::MemorySettings settings_;
  EngineSeams engine_;  // the system's clock and ports unless a test's instrument is plugged in
  std::unique_ptr<ScriptedFrmMain> window_;
};

TEST_F(Win32WindowTest, TheWindowIsBuiltAtTheMonitorsScaleWithStartFocusedFirst) {
  ports_.Add("COM3");
  Open({});
  EXPECT_EQ(window_->Dpi(), ExpectedDpi());
  const auto scaled = [&](int pixels) {
    return MulDiv(pixels, static_cast<int>(ExpectedDpi()), 96);
  };
  RECT client{};
  GetClientRect(window_->MainWindow(), &client);
  EXPECT_EQ(client.right, scaled(kClientWidth));
  EXPECT_EQ(client.bottom, scaled(kClientHeight));
  RECT start{};
  GetWindowRect(Widget(C::kBtnStart), &start);
  EXPECT_EQ(start.right - start.left, scaled(75));
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Widget(C::kBtnStart), WM_GETFONT, 0, 0)),
             sizeof font, &font);
  EXPECT_EQ(-font.lfHeight, scaled(kFontPixels));

  // Tab stops at the buttons, the list and the serial number's box; never at the bar.
  for (const Control c : {C::kBtnStart, C::kCbCommPort, C::kBtnClose, C::kNewSNstr})
    EXPECT_TRUE(Style(c) & WS_TABSTOP) << static_cast<int>(c);
  EXPECT_FALSE(Style(C::kStatusBar) & WS_TABSTOP);
  EXPECT_EQ(GetFocus(), Widget(C::kBtnStart));
  // The focus is marked from the start.
  EXPECT_FALSE(SendMessageA(Widget(C::kBtnStart), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);

  // The task bar shows the application's title; the caption is the window's.
  char text[64] = {};
  GetWindowTextA(window_->ApplicationWindow(), text, sizeof text);
  EXPECT_STREQ(text, "Tz3k Updater");
  GetWindowTextA(window_->MainWindow(), text, sizeof text);
  EXPECT_STREQ(text, "Tz3k Firmware Updater");
  EXPECT_EQ(GetWindow(window_->MainWindow(), GW_OWNER), window_->ApplicationWindow());

  // Tab goes Start, the port list, Close (past the bar), and round again. The
  // port box takes the focus in its edit field.
  std::vector<HWND> focus;
  Run([&] {
    HWND focused = GetFocus();
    focus.push_back(GetParent(focused) == Widget(C::kCbCommPort) ? GetParent(focused) : focused);
    if (focus.size() == 4) {
      DestroyWindow(window_->MainWindow());
      return;
    }
    Key(VK_TAB);
  });
  EXPECT_EQ(focus, (std::vector<HWND>{Widget(C::kBtnStart), Widget(C::kCbCommPort),
                                      Widget(C::kBtnClose), Widget(C::kBtnStart)}));
}

// Enter presses the button that has the focus, and the default button (Start,
// then Close after an update) when no button has it.
TEST_F(Win32WindowTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  const testing::SimulatedTz3k tz3k(ports_, engine_);
  const sim::SimLine& line = tz3k.line;
  for (const testing::EnterCase& c : testing::kEnterCases) {
    const std::string which = c.Name();
    Open();
    const int opensBefore = line.Opens();
    int opens = 0;
    bool closed = true;
    enum { kUpdate, kUpdated, kEnter, kEntered, kDone } stage = c.afterAnUpdate ? kUpdate : kEnter;
    Run([&] {
      switch (stage) {
        case kUpdate:
          SendMessageA(Widget(C::kBtnStart), BM_CLICK, 0, 0);
          stage = kUpdated;
          return;
        case kUpdated:
          if (!Updating() && IsWindowEnabled(Widget(C::kBtnStart))) stage = kEnter;
          return;
        case kEnter:
          opens = line.Opens();
          SetFocus(Widget(c.focus));
          Key(VK_RETURN);
          stage = kEntered;
          return;
        case kEntered:
          if (Updating() || !IsWindowEnabled(Widget(C::kBtnStart))) {
            closed = false;
            stage = kDone;
          }
          return;
        case kDone:
          if (!Updating() && IsWindowEnabled(Widget(C::kBtnStart))) {
            DestroyWindow(window_->MainWindow());
          }
          return;
      }
    });
    EXPECT_EQ(closed, c.closes) << which;
    EXPECT_EQ(line.Opens() > opens, !c.closes) << which;  // nothing sent when it closed
    EXPECT_GE(opens, opensBefore);
    window_.reset();
  }
}

// A port the list cannot offer is typed into the box, and Enter starts the
// update on it.
TEST_F(Win32WindowTest, AnUpdateRunsOnAPortNameTypedIntoTheBox) {
  testing::ScriptedPortSource unlisted;
  const testing::SimulatedTz3k tz3k(unlisted, engine_);
  Open();  // the list offers nothing
  EXPECT_FALSE(IsWindowEnabled(Widget(C::kBtnStart)));
  bool typedEnablesStart = false;
  enum { kType, kEnter, kEntered, kDone } stage = kType;
  Run([&] {
    switch (stage) {
      case kType:
        SetFocus(Widget(C::kCbCommPort));  // its edit field takes the focus
        for (const char c : std::string(sim::testing::kPortName))
          PostMessageA(GetFocus(), WM_CHAR, static_cast<WPARAM>(c), 1);
        stage = kEnter;
        return;
      case kEnter:
        typedEnablesStart = IsWindowEnabled(Widget(C::kBtnStart));
        Key(VK_RETURN);
        stage = kEntered;
        return;
      case kEntered:
        if (Updating() || !IsWindowEnabled(Widget(C::kBtnStart))) stage = kDone;
        return;
      case kDone:
        if (!Updating() && IsWindowEnabled(Widget(C::kBtnStart))) {
          DestroyWindow(window_->MainWindow());
        }
        return;
    }
  });
  EXPECT_TRUE(typedEnablesStart);
  EXPECT_EQ(tz3k.instrument->Firmware().identification, "TZ3K 2.04");
}

// Items a switch hides are not in the menu, and a greyed-out item's shortcut
// does nothing; an enabled one's runs its item.
TEST_F(Win32WindowTest, ShortcutsRunOnlyWhatTheMenuOffers) {
  struct Case {
    std::vector<std::string> arguments;
    bool openEnabled;
    bool factoryItems;
  };
  const Case cases[] = {{{}, false, false}, {{"-rep"}, true, false}, {{"-factory"}, true, true}};
  for (const Case& c : cases) {
    Open(c.arguments);
    window_->notices.clear();
    for (const Control item : {C::kDontEraseData1, C::kPromptforSerialNumber1}) {
      EXPECT_EQ(InMenu(FindMenuItem(item)->caption), c.factoryItems) << static_cast<int>(item);
    }
    int step = 0;
    Run([&] {
      switch (step++) {
        case 0:
          Key('O', true);  // Open Firmware File
          return;
        case 1:
          Key('F', true);  // Update Firmware, with no port to update on
          return;
        case 2:
          Key(VK_F1);  // Help
          return;
        default:
          DestroyWindow(window_->MainWindow());
      }
    });
    EXPECT_EQ(window_->fileDialogs, c.openEnabled ? 1 : 0);
    EXPECT_FALSE(Updating());
    std::vector<std::string> titles;
    for (const Message& m : window_->notices)
      titles.push_back(m.title);
    EXPECT_EQ(titles.back(), "Help");
    window_.reset();
  }
}

// Help left open mid-update: its own loop runs, the instrument goes on
// hearing frames, and the box keeps within the monitor's work area.
TEST_F(Win32WindowTest, HelpLeftOpenMidUploadLetsTheFramesFlow) {
  const testing::SimulatedTz3k tz3k(ports_, engine_);
  sim::Instrument& instrument = *tz3k.instrument;
  testing::FrameGate gate(instrument, 10);
  Open();
  window_->realNotices = true;
  int framesWhileOpen = 0;
  bool withinTheScreen = false;
  enum { kStart, kHeld, kOpen, kFinishing } stage = kStart;
  Run([&] {
    switch (stage) {
      case kStart:
        SendMessageA(Widget(C::kBtnStart), BM_CLICK, 0, 0);
        stage = kHeld;
        return;
      case kHeld:
        if (!gate.Holding()) return;
        Key(VK_F1);
        stage = kOpen;
        return;
      case kOpen: {
        HWND box = FindWindowA(nullptr, "Help");
        if (box == nullptr) return;
        gate.Release();
        if (gate.Frames() < 30) return;
        framesWhileOpen = gate.Frames() - 10;
        withinTheScreen = WithinWorkArea(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        stage = kFinishing;
        return;
      }
      case kFinishing:
        if (!Updating()) DestroyWindow(window_->MainWindow());
        return;
    }
  });
  EXPECT_GE(framesWhileOpen, 20);
  EXPECT_TRUE(withinTheScreen);
  ASSERT_EQ(window_->notices.size(), 1u);
  EXPECT_EQ(window_->notices[0].title, "Help");
  EXPECT_EQ(instrument.Firmware().identification, "TZ3K 2.04");
}

// Every kind of notice, with its icon, keeps to the monitor's work area,
// however tall its text: the box scrolls what does not fit.
TEST_F(Win32WindowTest, NoticesOfEveryKindKeepToTheScreen) {
  Open();
  std::string text;
  for (int i = 0; i < 80; ++i)
    text += "Line " + std::to_string(i) + " of a notice taller than the screen has room for.\n";
  const NoticeKind kinds[] = {NoticeKind::kWarning, NoticeKind::kError, NoticeKind::kInformation,
                              NoticeKind::kQuestion, NoticeKind::kPlain};
  size_t shown = 0;
  bool open = false;
  std::vector<int> outside;
  Run([&] {
    if (open) {
      // Inside the box's own loop: measure it and close it.
      HWND box = FindWindowA(nullptr, "Notice");
      if (box == nullptr) return;
      if (!WithinWorkArea(box)) outside.push_back(static_cast<int>(kinds[shown]));
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return;
    }
    if (shown == std::size(kinds)) {
      DestroyWindow(window_->MainWindow());
      return;
    }
    open = true;
    window_->TfrmMain::Notice({"Notice", text, kinds[shown]});
    open = false;
    ++shown;
  });
  EXPECT_EQ(shown, std::size(kinds));
  EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
}

}  // namespace
}  // namespace vorobsl
