/*
 * Types through XTest on its own display connection. Key names become keysyms and then keycodes,
 * each key goes down in order and comes up in reverse, and XFlush sends the events at once.
 */
#include "bench/x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vorobsl {

namespace {

// display_ is kept as void*; this casts it back.
Display* Of(void* display) {
  return static_cast<Display*>(display);
}

}  // namespace

XKeyboard::XKeyboard() : display_(XOpenDisplay(nullptr)) {}

XKeyboard::~XKeyboard() {
  if (display_ != nullptr) XCloseDisplay(Of(display_));
}

void XKeyboard::Press(const std::vector<std::string>& keys) {
  Display* display = Of(display_);
  std::vector<KeyCode> codes;
  for (const std::string& key : keys)
    codes.push_back(XKeysymToKeycode(display, XStringToKeysym(key.c_str())));
  for (const KeyCode code : codes)
    XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XFlush(display);
}

}  // namespace vorobsl
