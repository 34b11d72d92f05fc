// A keyboard that types through the X server (XTest), as a user's does: its
// key presses reach a window by the same road as real ones. Apart from the Qt
// code, whose names the X headers' macros would clash with.
#pragma once

#include <string>
#include <vector>

namespace vorobsl {

class XKeyboard {
 public:
  // A connection of its own to the display in $DISPLAY.
  XKeyboard();
  ~XKeyboard();
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;

  bool Ready() const { return display_ != nullptr; }
  // Presses the keys in turn, releases them in reverse, and sends at once.
  // Names as X knows them: "Alt_L", "f", "Escape".
  void Press(const std::vector<std::string>& keys);

 private:
  void* display_;
};

}  // namespace vorobsl
