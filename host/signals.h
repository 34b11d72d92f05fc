// What the terminal's signals may do to a running update. Once an update has
// reached the bootloader, ending the program would leave the instrument
// without firmware, so nothing from outside may end it then.
#pragma once

namespace vorobsl {

// From now on a closed terminal or pipe (SIGHUP, SIGPIPE) never ends the
// program: writes to it are dropped. Ctrl-C (SIGINT) and a request to end
// (SIGTERM) end nothing either: they are only noted, for HostTakeInterrupt.
void HostCatchInterrupts();

// True when Ctrl-C was pressed (or the program was asked to end) since the
// last call.
bool HostTakeInterrupt();

}  // namespace vorobsl
