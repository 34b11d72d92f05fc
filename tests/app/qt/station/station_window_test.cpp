// The station's Qt window, headless: the controls StationForm sets, Start and
// Stop through their buttons, tiles drawn in their outcome's colour from
// updates ending on other threads, and today's report beside the window.
#include "app/qt/station/station_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "host/result_codes.h"
#include "tests/app/station/scripted_station_window.h"

namespace vorobsl {
namespace {

using C = StationControl;

// Only a broken window waits this long for what the test awaits.
constexpr int kHangMs = 20000;

using ScriptedStationWindow = testing::ScriptedStationWindow<StationWindow>;

// One application for every test, headless, gone before the program ends.
class QtApplication final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[17] = "qt_station_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

class StationWindowTest : public ::testing::Test, protected testing::StationWindowBench {
 protected:
  StationWindowTest() : window_(std::make_unique<ScriptedStationWindow>(WindowSetup())) {
    window_->show();
  }

  QString Text(C control) const {
    QWidget* widget = window_->Widget(control);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return qobject_cast<QPushButton*>(widget)->text();
  }
  void Click(C control) { QTest::mouseClick(window_->Widget(control), Qt::LeftButton); }
  QString TileText(size_t index) const {
    QString text;
    for (const QLabel* label : window_->TileWidget(index)->findChildren<QLabel*>())
      text += label->text() + "\n";
    return text;
  }

  std::unique_ptr<ScriptedStationWindow> window_;
};

TEST_F(StationWindowTest, TilesFollowTheUpdatesAndTheReportIsAClickAway) {
  EXPECT_EQ(window_->windowTitle(), "VoroBSL Production Station");
  EXPECT_EQ(Text(C::kFirmware), "Firmware: Tz3k 2.04 (built in)");
  EXPECT_FALSE(window_->Widget(C::kChooseFirmware)->isEnabled());
  EXPECT_TRUE(qobject_cast<QCheckBox*>(window_->Widget(C::kAnswerYes))->isChecked());

  Click(C::kStart);
  ASSERT_EQ(window_->notices.size(), 1u);
  EXPECT_EQ(window_->notices[0].title, "Data Erase Warning");
  EXPECT_EQ(Text(C::kStart), "Stop");
  EXPECT_FALSE(window_->Widget(C::kForce)->isEnabled());

  watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}, {"/w/usb-b", "/dev/ttyUSB1"}});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return window_->TileWidget(1) != nullptr && TileText(0).contains("Uploading") &&
               TileText(1).contains("Uploading");
      },
      kHangMs));
  updates_.SetResult("/w/usb-b", kBatteryLow);
  updates_.Release("/w/usb-a");
  updates_.Release("/w/usb-b");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Text(C::kCounts) == "1 updated · 1 failed · 0 up to date (2 instruments)"; },
      kHangMs));
  for (size_t i : {0u, 1u}) {
    const bool updated = TileText(i).contains("usb-a");
    EXPECT_TRUE(TileText(i).contains(updated ? "updated to 2.04" : "failed (error -130)"))
        << TileText(i).toStdString();
    EXPECT_TRUE(window_->TileWidget(i)->styleSheet().contains(updated ? "#c9efc4" : "#f5b8b5"));
    // Over: no bar.
    EXPECT_FALSE(window_->TileWidget(i)->findChild<QProgressBar*>()->isVisible());
  }

  Click(C::kReport);
  QDialog* report = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        report = window_->findChild<QDialog*>("report");
        return report != nullptr && report->isVisible();
      },
      kHangMs));
  auto* table = report->findChild<QTableWidget*>();
  EXPECT_EQ(table->rowCount(), 2);
  // Every column in sight, the last (Seconds) included.
  EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(table->horizontalHeaderItem(table->columnCount() - 1)->text() == "Seconds");
  // Enter closes it.
  QTest::keyClick(report, Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window_->findChild<QDialog*>("report") == nullptr; }, kHangMs));

  Click(C::kStart);
  updates_.Poke();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Form().Running(); }, kHangMs));
  EXPECT_EQ(Text(C::kStart), "Start");
  EXPECT_TRUE(window_->Widget(C::kForce)->isEnabled());
}

// The window keeps to the screen, as many tile columns as it holds (a
// monitor at 150 % or 200 % holds fewer); Enter starts the station wherever
// the focus is, a box just ticked included.
TEST_F(StationWindowTest, TheWindowFitsTheScreenAndEnterStarts) {
  const QRect screen = window_->screen()->availableGeometry();
  EXPECT_LE(window_->frameGeometry().width(), screen.width());
  EXPECT_LE(window_->frameGeometry().height(), screen.height());
  EXPECT_TRUE(screen.contains(window_->Widget(C::kStart)->mapTo(window_.get(), QPoint(0, 0)) +
                              window_->geometry().topLeft()));

  window_->Widget(C::kForce)->setFocus();
  QTest::keyClick(window_->Widget(C::kForce), Qt::Key_Space);
  EXPECT_TRUE(qobject_cast<QCheckBox*>(window_->Widget(C::kForce))->isChecked());
  QTest::keyClick(window_->Widget(C::kForce), Qt::Key_Return);
  EXPECT_TRUE(window_->Form().Running());
  EXPECT_EQ(Text(C::kStart), "Stop");

  watch_->Set(testing::kFiveAdapters);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->TileWidget(4) != nullptr; }, kHangMs));
  for (size_t i = 0; i < 5; ++i) {
    QWidget* tile = window_->TileWidget(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->isVisible(); }, kHangMs));
    // Side by side only as far as the window is wide.
    EXPECT_LE(tile->mapTo(window_.get(), QPoint(tile->width(), 0)).x(), window_->width());
  }
  Click(C::kStart);
  updates_.Poke();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Form().Running(); }, kHangMs));
}

// Closed while the station runs, the window stays until the updates are over.
TEST_F(StationWindowTest, ClosingWaitsForTheUpdatesThatRun) {
  Click(C::kStart);
  watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}});
  ASSERT_TRUE(updates_.Await("started /w/usb-a"));
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  updates_.Poke();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, kHangMs));
}

}  // namespace
}  // namespace vorobsl
