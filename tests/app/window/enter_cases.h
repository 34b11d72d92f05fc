// What Enter does, by where the focus is: one table for both bindings'
// windows. The focused button takes Enter; the default button (Start, then
// Close after an update) takes it when no button has the focus.
#pragma once

#include <string>

#include "app/window/form_design.h"

namespace vorobsl::testing {

struct EnterCase {
  bool afterAnUpdate;
  Control focus;
  bool closes;  // else an update starts

  std::string Name() const {
    return std::string(afterAnUpdate ? "after an update, " : "") + "focus on control " +
           std::to_string(static_cast<int>(focus));
  }
};

inline constexpr EnterCase kEnterCases[] = {
    {false, Control::kBtnStart, false},   {false, Control::kBtnClose, true},
    {false, Control::kCbCommPort, false}, {true, Control::kBtnStart, false},
    {true, Control::kBtnClose, true},     {true, Control::kCbCommPort, true},
};

}  // namespace vorobsl::testing
