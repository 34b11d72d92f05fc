// vorobsl-station.exe: the production station's window on Windows. The USB
// serial adapters plugged in are updated as they appear, a tile each; "-rep"
// lets a firmware file be chosen, "--data-dir DIR" moves the data folder.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/program_questions.h"
#include "app/win32/station/station_window.h"
#include "app/window/program_version.h"
#include "host/running_mark.h"
#include "serial/port_source.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  using namespace vorobsl;
  const RunningMark running;  // an installer waits for it to end
  const std::vector<std::string> arguments(__argv + 1, __argv + __argc);
  constexpr const char* kCaption = "VoroBSL Production Station";
  // A window program has no console to print to: the answer comes in a box.
  if (const auto answer = AnswerProgramQuestion(arguments, "vorobsl-station", StationProgramHelp(),
                                                ReadProgramVersion().fileVersion.value_or(""))) {
    MessageBoxA(nullptr, answer->c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  try {
    const std::unique_ptr<PortSource> ports = MakeSystemPortSource();
    StationFormSetup setup;
    setup.arguments = arguments;
    setup.ports = ports.get();
    StationWindow window(instance, std::move(setup));
    window.Show(showCommand);
    return window.Run();
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, error.what(), kCaption, MB_OK | MB_ICONERROR);
    return 1;
  }
}
