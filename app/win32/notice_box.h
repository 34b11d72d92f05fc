// ShowNotice's dialog on Windows. The system's message box grows with its
// text and runs off a small or magnified screen (Help is taller than 1024
// pixels at twice the scale); this one keeps to the monitor's work area and
// scrolls its text beyond that.
#pragma once

#include <windows.h>

#include "app/message.h"

namespace vorobsl {

// The title as caption, the icon of the message's kind, the text and one OK
// button that is the default; centred over owner, on top, sized at owner's
// DPI. Returns when it is closed.
void ShowNoticeBox(HWND owner, const Message& message);

}  // namespace vorobsl
