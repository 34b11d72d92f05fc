// vorobsl-window.exe: the updater's main window on Windows. It runs the same
// update as the command line; VOROBSL_EXTRA_PORTS names ports to offer
// besides the system's.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/program_questions.h"
#include "app/win32/frm_main.h"
#include "app/win32/registry_settings_store.h"
#include "app/window/extra_port_source.h"
#include "app/window/window_texts.h"
#include "host/running_mark.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  using namespace vorobsl;
  const RunningMark running;  // an installer waits for it to end
  const std::vector<std::string> arguments(__argv + 1, __argv + __argc);
  const ProgramVersionRecord version = ReadProgramVersion();
  // A window program has no console to print to: the answer comes in a box.
  if (const auto answer = AnswerProgramQuestion(arguments, "vorobsl-window", WindowProgramHelp(),
                                                version.fileVersion.value_or(""))) {
    MessageBoxA(nullptr, answer->c_str(), kDesignApplicationTitle, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  try {
    const std::unique_ptr<PortSource> ports = MakeWindowPortSource();
    RegistrySettingsStore settings;
    FormSetup setup;
    setup.arguments = arguments;
    setup.ports = ports.get();
    setup.settings = &settings;
    setup.version = version;
    TfrmMain window(instance, std::move(setup));
    window.Show(showCommand);
    return window.Run();
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, error.what(), kDesignApplicationTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
}
