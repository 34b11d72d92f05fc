// vorobsl-window: the updater's main window. It runs the same update as the
// command line; VOROBSL_EXTRA_PORTS names ports to offer besides the system's
// (scripts/run.sh --window offers its simulated instrument that way).
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/program_questions.h"
#include "app/qt/frm_main.h"
#include "app/qt/product_picture.h"
#include "app/qt/qt_settings_store.h"
#include "app/window/extra_port_source.h"
#include "app/window/window_texts.h"

int main(int argc, char** argv) {
  using namespace vorobsl;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ProgramVersionRecord version = ReadProgramVersion();
  if (const auto answer = AnswerProgramQuestion(arguments, "vorobsl-window", WindowProgramHelp(),
                                                version.fileVersion.value_or(""))) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(kDesignApplicationTitle);
  QApplication::setWindowIcon(ProductIcon());
  try {
    const std::unique_ptr<PortSource> ports = MakeWindowPortSource();
    QtSettingsStore settings;
    FormSetup setup;
    for (const QString& argument : QApplication::arguments().mid(1))
      setup.arguments.push_back(argument.toStdString());
    setup.ports = ports.get();
    setup.settings = &settings;
    setup.version = version;
    TfrmMain window(std::move(setup));
    window.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, kDesignApplicationTitle, error.what());
    return 1;
  }
}
