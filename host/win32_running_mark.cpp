#include <windows.h>

#include "host/running_mark.h"

namespace vorobsl {

// Each program opens the one mutex (made by the first); it is gone once the
// last holder ends, however it ends. A mark that cannot be made is no reason
// not to run.
RunningMark::RunningMark() : handle_(CreateMutexA(nullptr, FALSE, "VoroBSL.Running")) {}

RunningMark::~RunningMark() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

}  // namespace vorobsl
