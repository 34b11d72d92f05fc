// The main window as designed: every control, menu item and timer with its
// place, size, text and starting state. A toolkit binding builds its widgets
// from these tables, so the Qt window and the Windows window look the same and
// neither retypes a position or a caption.
#pragma once

#include <cstdint>
#include <span>

namespace vorobsl {

// Everything the window logic addresses: controls, then menu items.
enum class Control {
  kImage1,
  kUserText1,
  kUserText2,
  kLblConnect,
  kPanel1,
  kCommLabel,
  kCbCommPort,
  kLabel1,
  kStatusText,
  kStatusBar,
  kNewSN,
  kNewSNstr,
  kBtnClose,
  kBtnStart,
  kOpenFirmwareFile1,
  kUpdateFirmware1,
  kExit1,
  kVerboseErrorFile1,
  kForceFindAllCommPorts1,
  kDontEraseData1,
  kPromptforSerialNumber1,
  kHelp2,
  kAbout1,
  kNone,  // a menu separator
};

enum class Timer { kStart, kEraseWarn, kConstructorErrors };

enum class ControlKind { kPicture, kLabel, kPanel, kDropDown, kProgressBar, kEdit, kButton };

// Pixels at 96 dots per inch; controls on Panel1 are placed relative to it.
struct ControlDesign {
  Control id;
  ControlKind kind;
  bool onPanel;
  int left, top, width, height;
  const char* text;
  bool bold;
  bool visible;
  int tabOrder;   // -1: not a tab stop
  int maxLength;  // edit boxes; 0 for no limit
  const char* tooltip;
};

struct MenuItemDesign {
  Control id;            // kNone for a separator
  const char* caption;   // '&' marks the access key
  const char* shortcut;  // "Ctrl+O", "F1"; empty for none
  bool checkable;
  bool visible;
  bool enabled;
};

struct MenuDesign {
  const char* caption;
  std::span<const MenuItemDesign> items;
};

struct TimerDesign {
  Timer id;
  uint32_t intervalMs;
};

struct FileFilter {
  const char* label;    // "Firmware File", shown with its pattern
  const char* pattern;  // "*.txt"; "*.*" is every file
};

// OpenDialog1: an existing file, chosen from the current directory.
struct FileDialogDesign {
  const char* title;
  std::span<const FileFilter> filters;
  const char* defaultExtension;  // without its dot
};

inline constexpr int kClientWidth = 313;
inline constexpr int kClientHeight = 262;
// "MS Sans Serif" at 8 points; elsewhere a plain sans face of the same pixel size.
inline constexpr const char* kFontFace = "MS Sans Serif";
inline constexpr int kFontPixels = 11;
// Until FormShow names the model: the log file is named after it.
inline constexpr const char* kDesignCaption = "frmMain";
inline constexpr const char* kDesignApplicationTitle = "VoroBSL";

std::span<const ControlDesign> FormControls();
std::span<const MenuDesign> FormMenus();
std::span<const TimerDesign> FormTimers();
const FileDialogDesign& OpenDialog1();

// Whether Tab stops at the control: it has a tab order and takes the focus
// (the bar has its place in the order, but a progress bar takes no focus).
bool TabStop(const ControlDesign& control);

// A label's line; a label taller than one (the status line) wraps its text
// within its width, where any other grows to its text.
inline constexpr int kLineHeight = 13;
bool Wraps(const ControlDesign& control);

// The design of one control or menu item; null for kNone.
const ControlDesign* FindControl(Control id);
const MenuItemDesign* FindMenuItem(Control id);
uint32_t TimerInterval(Timer id);

}  // namespace vorobsl
