// The Qt window, headless: built as designed, its dialogs, its settings in
// QSettings, and one whole update driven through its widgets against the
// simulated instrument.
#include "app/qt/frm_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

#include "app/qt/message_boxes.h"
#include "app/qt/qt_settings_store.h"
#include "app/window/window_texts.h"
#include "tests/app/window/enter_cases.h"
#include "tests/app/window/frame_gate.h"
#include "tests/app/window/scripted_window.h"
#include "tests/app/window/simulated_tz3k.h"
#include "tests/app/window/stored_flag_cases.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using C = Control;
using ScriptedFrmMain = testing::ScriptedWindow<TfrmMain>;

// Runs events until condition holds; false after timeoutMs of real time.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

class FrmMainTest : public ::testing::Test {
 protected:
  FrmMainTest() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir_.File("config")));
  }

  void Open(std::vector<std::string> arguments = {}) {
    window_ = std::make_unique<ScriptedFrmMain>(testing::WindowSetup(
        std::move(arguments), dir_.File("data"), &ports_, &settings_, engine_));
    window_->show();
  }

  template <typename T>
  T* Get(Control control) {
    return qobject_cast<T*>(window_->Widget(control));
  }

  testing::TempDir dir_;
  testing::ScriptedPortSource ports_;
  QtSettingsStore settings_;
  EngineSeams engine_;  // the system's clock and ports unless a test's instrument is plugged in
  std::unique_ptr<ScriptedFrmMain> window_;
};

TEST_F(FrmMainTest, TheWindowIsBuiltAsDesigned) {
  ports_.Add("ttyUSB0", "FT232R USB UART", true);
  Open();
  EXPECT_EQ(window_->centralWidget()->size(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());  // a fixed border
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window_->windowTitle(), "Tz3k Firmware Updater");
  EXPECT_EQ(window_->font().pixelSize(), kFontPixels);

  EXPECT_EQ(Get<QLabel>(C::kUserText2)->text(), "Tz3k 2.04");
  EXPECT_TRUE(Get<QLabel>(C::kUserText2)->font().bold());
  EXPECT_FALSE(Get<QLabel>(C::kUserText1)->font().bold());
  EXPECT_EQ(Get<QLabel>(C::kLabel1)->parentWidget(), window_->Widget(C::kPanel1));
  EXPECT_EQ(Get<QLabel>(C::kLabel1)->pos(), QPoint(12, 64));
  EXPECT_FALSE(Get<QLabel>(C::kImage1)->pixmap().isNull());
  EXPECT_FALSE(Get<QLabel>(C::kStatusText)->isVisible());
  EXPECT_FALSE(window_->Widget(C::kNewSNstr)->isVisible());
  auto* list = Get<QComboBox>(C::kCbCommPort);
  EXPECT_EQ(list->toolTip(), "Pick your comm port from this list, or type its name.");
  EXPECT_EQ(list->currentText(), "ttyUSB0 FT232R USB UART");
  EXPECT_TRUE(Get<QPushButton>(C::kBtnStart)->isDefault());

  // The first focus is Start's (tab order 0); Tab goes on to the port list
  // and Close, past the bar, which takes no focus.
  std::vector<QWidget*> focus{window_->focusWidget()};
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(window_->windowHandle(), Qt::Key_Tab);
    focus.push_back(window_->focusWidget());
  }
  EXPECT_EQ(focus,
            (std::vector<QWidget*>{window_->Widget(C::kBtnStart), window_->Widget(C::kCbCommPort),
                                   window_->Widget(C::kBtnClose), window_->Widget(C::kBtnStart)}));

  const QList<QAction*> menus = window_->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0]->text(), "&File");
  EXPECT_EQ(menus[1]->text(), "&Settings");
  EXPECT_EQ(window_->Action(C::kOpenFirmwareFile1)->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_FALSE(window_->Action(C::kOpenFirmwareFile1)->isEnabled());
  EXPECT_EQ(window_->Action(C::kHelp2)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(window_->Action(C::kVerboseErrorFile1)->isCheckable());
  EXPECT_FALSE(window_->Action(C::kDontEraseData1)->isVisible());
}

TEST_F(FrmMainTest, DialogsAreBuiltAsTheWindowAsksForThem) {
  struct Case {
    NoticeKind kind;
    std::optional<QStyle::StandardPixmap> icon;
  };
  for (const Case c : {Case{NoticeKind::kWarning, QStyle::SP_MessageBoxWarning},
                       Case{NoticeKind::kError, QStyle::SP_MessageBoxCritical},
                       Case{NoticeKind::kInformation, QStyle::SP_MessageBoxInformation},
                       Case{NoticeKind::kQuestion, QStyle::SP_MessageBoxQuestion},
                       Case{NoticeKind::kPlain, std::nullopt}}) {
    const auto box = MakeNoticeBox(nullptr, {"Title", "text", c.kind});
    EXPECT_EQ(box->Icon(), c.icon) << static_cast<int>(c.kind);
    EXPECT_EQ(box->findChildren<QPushButton*>().size(), 1);
    EXPECT_TRUE(box->OkButton()->isDefault());
    EXPECT_EQ(box->OkButton()->text().remove('&'), "OK");
    EXPECT_EQ(box->windowTitle(), "Title");
    EXPECT_EQ(box->Text(), "text");
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
  }
  const auto question = MakeSystemBox(nullptr, {"Newer Firmware", "Sure?"}, true);
  EXPECT_EQ(question->icon(), QMessageBox::Warning);
  EXPECT_EQ(question->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(MakeSystemBox(nullptr, {"Don't Quit Now!", "No"}, false)->standardButtons(),
            QMessageBox::Ok);

  const auto dialog = MakeOpenDialog(nullptr, OpenDialog1(), "/tmp");
  EXPECT_EQ(dialog->windowTitle(), "Please select a firmware file");
  EXPECT_EQ(dialog->nameFilters(), QStringList({"Firmware File (*.txt)", "Any File (*)"}));
  EXPECT_EQ(dialog->defaultSuffix(), "txt");
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->directory().absolutePath(), "/tmp");
}

// Help is taller than a small screen, or one magnified (the suite runs again
// at twice the scale): the box keeps to the screen's room and scrolls, and
// OK stays in reach. A short message is shown whole.
TEST_F(FrmMainTest, ANoticeKeepsToTheScreenAndScrollsWhatDoesNotFit) {
  Open();
  const QRect room = window_->screen()->availableGeometry();
  const std::string help = Help("Tz3k Firmware Updater", "Tz3k", true).text;
  struct Case {
    std::string text;
    std::optional<bool> whole;  // none: as the screen allows
  };
  const Case cases[] = {{"Short.", true}, {help, std::nullopt}, {help + help + help, false}};
  for (const Case& c : cases) {
    NoticeBox box(window_.get(), {"Help", c.text, NoticeKind::kPlain});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(room.contains(box.frameGeometry())) << c.text.size();
    EXPECT_TRUE(room.contains(box.OkButton()->mapToGlobal(box.OkButton()->rect().center())));
    const QScrollArea* area = box.TextArea();
    const bool whole = area->viewport()->height() >= area->widget()->height();
    EXPECT_EQ(whole, area->verticalScrollBar()->maximum() == 0) << c.text.size();
    if (c.whole) {
      EXPECT_EQ(whole, *c.whole) << c.text.size();
    }
    box.close();
  }
}

TEST_F(FrmMainTest, SettingsLiveInAnIniFileUnderTheOrganizationsName) {
  EXPECT_EQ(settings_.Read().commPort, std::nullopt);
  EXPECT_FALSE(settings_.Read().verboseLog);
  ASSERT_TRUE(settings_.Write({true, false, "COM3"}));
  const StoredSettings read = settings_.Read();
  EXPECT_TRUE(read.findAllComms);
  EXPECT_FALSE(read.verboseLog);
  EXPECT_EQ(read.commPort, "COM3");
  const std::string ini =
      testing::ReadFileBytes(dir_.File("config/Halvern Devices, Inc/VoroBSL.conf"));
  EXPECT_NE(ini.find("CommPort=COM3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("FindAllComms=1"), std::string::npos) << ini;

  // Flags written by hand as words read as the Win32 window reads them. Each
  // file is of another size: QSettings rereads a file whose size or time changed.
  const std::string conf = dir_.File("config/Halvern Devices, Inc/VoroBSL.conf");
  std::string padding;
  for (const testing::StoredFlagCase& c : testing::kStoredFlagCases) {
    padding += "xxxxxxxxxxxx";  // more than any two cases' texts differ by
    testing::WriteFileBytes(conf, std::string("[General]\nFindAllComms=") + c.text +
                                      "\nVerboseLog=" + c.text + "\nPadding=" + padding + "\n");
    EXPECT_EQ(settings_.Read().findAllComms, c.on) << c.text;
    EXPECT_EQ(settings_.Read().verboseLog, c.on) << c.text;
  }

  // A folder that cannot be made: the store says so.
  testing::WriteFileBytes(dir_.File("blocked"), "");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(dir_.File("blocked")));
  EXPECT_FALSE(settings_.Write({false, false, "COM3"}));
}

// Closing is refused while the update runs, and done once it has ended, as asked.
TEST_F(FrmMainTest, AWholeUpdateThroughTheWindowRefusesToCloseThenClosesAsAsked) {
  testing::VirtualClock clock;
  const auto instrument = sim::testing::MakeInstrument("Tz3k");
  sim::SimLine line(instrument.get(), sim::testing::kPortName, clock);
  engine_ = line.Seams();
  ports_.Add(sim::testing::kPortName, "USB Serial Port", true);
  Open();
  ASSERT_TRUE(WaitFor([&] { return !window_->notices.empty(); }));
  EXPECT_EQ(window_->notices[0].title, "Data Erase Warning");

  // The close box, pressed while the upload runs.
  std::vector<int> bar;
  bool asked = false;
  QObject::connect(Get<QProgressBar>(C::kStatusBar), &QProgressBar::valueChanged, window_.get(),
                   [&](int value) {
                     bar.push_back(value);
                     if (value < 30 || asked) return;
                     asked = true;
                     window_->windowHandle()->close();
                   });

  QTest::keyClick(window_.get(), Qt::Key_Return);  // Start is the default button
  EXPECT_FALSE(window_->Widget(C::kBtnStart)->isEnabled());
  // The update runs on its own thread; the window hears it through its events.
  ASSERT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
  EXPECT_FALSE(window_->Form().State().updating);

  ASSERT_EQ(window_->alerts.size(), 1u);
  EXPECT_EQ(window_->alerts[0].title, "Don't Quit Now!");
  EXPECT_EQ(window_->notices.size(), 1u);  // no error
  EXPECT_EQ(instrument->Firmware().identification, "TZ3K 2.04");
  ASSERT_GE(bar.size(), 6u);
  const auto restart = std::find(bar.begin(), bar.end(), 92);
  ASSERT_NE(restart, bar.end());
  EXPECT_GT(*std::max_element(bar.begin(), restart), 90);  // the upload got there first
  EXPECT_EQ(bar.back(), 100);
  EXPECT_TRUE(Get<QLabel>(C::kStatusText)->text().startsWith("Successfully updated firmware in "));
  EXPECT_EQ(settings_.Read().commPort, sim::testing::kPortName);
}

// A port the list cannot offer is typed into the box, and Enter starts the
// update on it.
TEST_F(FrmMainTest, AnUpdateRunsOnAPortNameTypedIntoTheBox) {
  testing::VirtualClock clock;
  const auto instrument = sim::testing::MakeInstrument("Tz3k");
  sim::SimLine line(instrument.get(), sim::testing::kPortName, clock);
  engine_ = line.Seams();
  Open({"-rep"});  // the list offers nothing
  auto* list = Get<QComboBox>(C::kCbCommPort);
  EXPECT_FALSE(window_->Widget(C::kBtnStart)->isEnabled());
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(list->lineEdit(), sim::testing::kPortName);
  EXPECT_TRUE(window_->Widget(C::kBtnStart)->isEnabled());
  EXPECT_EQ(list->count(), 1);  // "No Comm Ports Found": nothing added
  QTest::keyClick(list->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(window_->Widget(C::kBtnStart)->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return window_->Widget(C::kBtnStart)->isEnabled(); }));
  EXPECT_TRUE(window_->notices.empty());
  EXPECT_EQ(instrument->Firmware().identification, "TZ3K 2.04");
  EXPECT_EQ(list->currentText(), sim::testing::kPortName);
}

// Enter presses the button that has the focus, and the default button
// (Start, then Close after an update) when no button has it.
TEST_F(FrmMainTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  const testing::SimulatedTz3k tz3k(ports_, engine_);
  const sim::SimLine& line = tz3k.line;
  const auto updated = [&] { return window_->Widget(C::kBtnStart)->isEnabled(); };
  for (const testing::EnterCase& c : testing::kEnterCases) {
    const std::string which = c.Name();
    Open({"-rep"});
    if (c.afterAnUpdate) {
      Get<QPushButton>(C::kBtnStart)->click();
      ASSERT_TRUE(WaitFor(updated)) << which;
    }
    const int opens = line.Opens();
    window_->Widget(c.focus)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(!window_->isVisible(), c.closes) << which;
    if (!c.closes) {
      EXPECT_FALSE(updated()) << which;
      ASSERT_TRUE(WaitFor(updated)) << which;
      EXPECT_GT(line.Opens(), opens) << which;
    } else {
      EXPECT_EQ(line.Opens(), opens) << which;  // nothing was sent
    }
    window_.reset();
  }
}

// Help left open mid-upload: its own loop runs, and the instrument goes on
// hearing frames until it is closed.
// The status line wraps within the panel, above the bar, so the longest
// status is read whole.
TEST_F(FrmMainTest, TheStatusLineWrapsAboveTheBar) {
  Open();
  auto* status = Get<QLabel>(C::kStatusText);
  window_->SetText(C::kStatusText,
                   "Updated firmware in 16 seconds, but the settings were not all restored.");
  window_->SetVisible(C::kStatusText, true);
  EXPECT_TRUE(status->wordWrap());
  const int lines = status->heightForWidth(status->width()) / status->fontMetrics().lineSpacing();
  EXPECT_GE(lines, 2);
  EXPECT_LE(status->heightForWidth(status->width()), status->height());
  EXPECT_LE(status->geometry().bottom(), Get<QProgressBar>(C::kStatusBar)->geometry().top());
  EXPECT_LE(status->geometry().right(), status->parentWidget()->width());
}

// Escape closes a menu and leaves the menu bar: the next Enter presses the
// default button, it does not reopen the menu.
TEST_F(FrmMainTest, EscapeLeavesTheMenuBar) {
  Open({"-rep"});  // no erase warning; no port, so Start is greyed out
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QTest::keyClick(window_.get(), Qt::Key_H, Qt::AltModifier);
  QMenu* help = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    help = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return help != nullptr;
  }));
  QTest::keyClick(help, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] {
    return QApplication::activePopupWidget() == nullptr &&
           window_->menuBar()->activeAction() == nullptr;
  }));
  // Where the keyboard goes now: not to the menu bar.
  QWidget* keys = QApplication::focusWidget();
  EXPECT_NE(keys, window_->menuBar());
  QTest::keyClick(keys ? keys : window_.get(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(window_->isVisible());  // Escape in a menu is not the window's Close
}

TEST_F(FrmMainTest, HelpLeftOpenMidUploadLetsTheFramesFlow) {
  const testing::SimulatedTz3k tz3k(ports_, engine_);
  sim::Instrument& instrument = *tz3k.instrument;
  testing::FrameGate gate(instrument, 10);
  Open({"-rep"});
  window_->realNotices = true;
  Get<QPushButton>(C::kBtnStart)->click();
  ASSERT_TRUE(WaitFor([&] { return gate.Holding(); }));

  // Closes the box, from its own loop, once 20 more frames were heard.
  int framesWhileOpen = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    gate.Release();
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || gate.Frames() < 30) return;
    framesWhileOpen = gate.Frames() - 10;
    static_cast<QDialog*>(box)->accept();
  });
  closer.start(5);
  window_->Action(C::kHelp2)->trigger();
  closer.stop();
  EXPECT_GE(framesWhileOpen, 20);
  ASSERT_EQ(window_->notices.size(), 1u);
  EXPECT_EQ(window_->notices[0].title, "Help");
  ASSERT_TRUE(WaitFor([&] { return !window_->Form().State().updating; }));
  EXPECT_EQ(instrument.Firmware().identification, "TZ3K 2.04");
}

}  // namespace
}  // namespace vorobsl

int main(int argc, char** argv) {
  // Headless, and never touching the user's own settings.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vorobsl::testing::TempDir config;
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
