// vorobsl-station: the production station's window. Instruments plugged in
// at /dev/serial/by-id (or --watch DIR) are updated as they appear, a tile
// each; "-rep" lets a firmware file be chosen, "--data-dir DIR" moves the
// data folder.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/program_questions.h"
#include "app/qt/product_picture.h"
#include "app/qt/station/station_window.h"
#include "app/window/program_version.h"
#include "serial/port_source.h"

int main(int argc, char** argv) {
  using namespace vorobsl;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const auto answer = AnswerProgramQuestion(arguments, "vorobsl-station", StationProgramHelp(),
                                                ReadProgramVersion().fileVersion.value_or(""))) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("VoroBSL Production Station");
  QApplication::setWindowIcon(ProductIcon());
  try {
    const std::unique_ptr<PortSource> ports = MakeSystemPortSource();
    StationFormSetup setup;
    for (const QString& argument : QApplication::arguments().mid(1))
      setup.arguments.push_back(argument.toStdString());
    setup.ports = ports.get();
    StationWindow window(std::move(setup));
    window.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, "VoroBSL Production Station", error.what());
    return 1;
  }
}
