// The Qt window, headless: built as designed, its dialogs, its settings in
// QSettings, and one whole update driven through its widgets against the
// simulated instrument.
#include "app/qt/frm_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/qt/message_boxes.h"
#include "app/qt/qt_settings_store.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using C = Control;

// The window with its modal dialogs answered by the test.
class ScriptedFrmMain final : public TfrmMain {
 public:
  using TfrmMain::TfrmMain;

  void Notice(const Message& message) override { notices.push_back(message); }
  bool Confirm(const Message& question) override {
    notices.push_back(question);
    return true;
  }
  void Alert(const Message& message) override { alerts.push_back(message); }
  std::optional<std::string> ChooseFile(const FileDialogDesign&) override { return std::nullopt; }

  std::vector<Message> notices;
  std::vector<Message> alerts;
};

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
    FormSetup setup;
    setup.arguments = std::move(arguments);
    setup.dataFolder = dir_.File("data");
    setup.ports = &ports_;
    setup.settings = &settings_;
    setup.version = {true, "1.6.0.24"};
    window_ = std::make_unique<ScriptedFrmMain>(std::move(setup));
    window_->show();
  }

  template <typename T>
  T* Get(Control control) {
    return qobject_cast<T*>(window_->Widget(control));
  }

  testing::TempDir dir_;
  testing::ScriptedPortSource ports_;
  QtSettingsStore settings_;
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
  EXPECT_EQ(list->toolTip(), "Pick your comm port from this list.");
  EXPECT_EQ(list->currentText(), "ttyUSB0 FT232R USB UART");
  EXPECT_TRUE(Get<QPushButton>(C::kBtnStart)->isDefault());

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
    QMessageBox::Icon icon;
  };
  for (const Case c : {Case{NoticeKind::kWarning, QMessageBox::Warning},
                       Case{NoticeKind::kError, QMessageBox::Critical},
                       Case{NoticeKind::kInformation, QMessageBox::Information},
                       Case{NoticeKind::kQuestion, QMessageBox::Question},
                       Case{NoticeKind::kPlain, QMessageBox::NoIcon}}) {
    const auto box = MakeNoticeBox(nullptr, {"Title", "text", c.kind});
    EXPECT_EQ(box->icon(), c.icon) << static_cast<int>(c.kind);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    EXPECT_EQ(box->windowTitle(), "Title");
    EXPECT_EQ(box->text(), "text");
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

  // A folder that cannot be made: the store says so.
  testing::WriteFileBytes(dir_.File("blocked"), "");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(dir_.File("blocked")));
  EXPECT_FALSE(settings_.Write({false, false, "COM3"}));
}

TEST_F(FrmMainTest, AWholeUpdateThroughTheWindowRefusesToCloseAndEndsWithEnterClosing) {
  testing::ScopedVirtualClock clock;
  const auto instrument = sim::testing::MakeInstrument("Tz3k");
  const sim::ScopedSimLine line(instrument.get(), sim::testing::kPortName);
  ports_.Add(sim::testing::kPortName, "USB Serial Port", true);
  Open();
  ASSERT_TRUE(WaitFor([&] { return !window_->notices.empty(); }));
  EXPECT_EQ(window_->notices[0].title, "Data Erase Warning");

  // The close box, pressed while the upload runs.
  std::vector<int> bar;
  bool asked = false;
  QObject::connect(
      Get<QProgressBar>(C::kStatusBar), &QProgressBar::valueChanged, window_.get(), [&](int value) {
        bar.push_back(value);
        if (value < 30 || asked) return;
        asked = true;
        QMetaObject::invokeMethod(
            window_.get(), [&] { window_->windowHandle()->close(); }, Qt::QueuedConnection);
      });

  QTest::keyClick(window_.get(), Qt::Key_Return);  // Start is the default button
  EXPECT_FALSE(window_->Widget(C::kBtnStart)->isEnabled());
  // The whole update runs inside the start timer's handler.
  ASSERT_TRUE(WaitFor([&] { return window_->Widget(C::kBtnStart)->isEnabled(); }));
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
  EXPECT_TRUE(window_->isVisible());

  QTest::keyClick(window_.get(), Qt::Key_Return);  // now Close is the default button
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(settings_.Read().commPort, sim::testing::kPortName);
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
