// vorobsl-window.exe: the updater's main window on Windows. It runs the same
// update as the command line; VOROBSL_EXTRA_PORTS names ports to offer
// besides the system's.
#include <windows.h>

#include <exception>
#include <memory>

#include "app/win32/frm_main.h"
#include "app/win32/registry_settings_store.h"
#include "app/window/extra_port_source.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  using namespace vorobsl;
  try {
    const std::unique_ptr<PortSource> ports = MakeWindowPortSource();
    RegistrySettingsStore settings;
    FormSetup setup;
    for (int i = 1; i < __argc; ++i)
      setup.arguments.emplace_back(__argv[i]);
    setup.ports = ports.get();
    setup.settings = &settings;
    setup.version = ReadProgramVersion();
    TfrmMain window(instance, std::move(setup));
    window.Show(showCommand);
    return window.Run();
  } catch (const std::exception& error) {
    MessageBoxA(nullptr, error.what(), kDesignApplicationTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
}
