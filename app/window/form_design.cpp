/*
 * Holds the main window's design as constant tables of fourteen controls, three menus, three
 * timers and the firmware file dialog, and answers lookups into them. The accessors return spans
 * and references into these tables, which last for the whole program, so a binding may keep what
 * it gets. FindControl, FindMenuItem and TimerInterval search the tables in order by id. Wraps and
 * TabStop work out a control's behaviour from its kind and numbers instead of storing it as a
 * flag.
 */
#include "app/window/form_design.h"

#include <algorithm>
#include <array>

namespace vorobsl {

namespace {

using enum Control;
using enum ControlKind;

// clang-format off
constexpr std::array<ControlDesign, 14> kControls{{
  // id              kind           panel  left top  w    h   text                                          bold   shown  tab max tooltip
  {kImage1,          kPicture,      false, 16,  16,  48,  48, "",                                           false, true,  -1, 0,  ""},
  {kUserText1,       kLabel,        false, 76,  24,  192, 13, "This utility updates instrument firmware to", false, true,  -1, 0,  ""},
  {kUserText2,       kLabel,        false, 76,  40,  86,  13, "Instrument x.yy",                            true,  true,  -1, 0,  ""},
  {kLblConnect,      kLabel,        false, 12,  80,  247, 13, "Connect instrument to computer comm port.",  true,  true,  -1, 0,  ""},
  {kPanel1,          kPanel,        false, 0,   106, 310, 153, "",                                          false, true,  -1, 0,  ""},
  {kCommLabel,       kLabel,        true,  12,  8,   121, 13, "Use computer comm port:",                    false, true,  -1, 0,  ""},
  {kCbCommPort,      kDropDown,     true,  12,  24,  288, 21, "",                                           true,  true,  1,  0,  "Pick your comm port from this list, or type its name."},
  {kLabel1,          kLabel,        true,  12,  64,  41,  13, "Status:",                                    true,  true,  -1, 0,  ""},
  {kStatusText,      kLabel,        true,  56,  64,  244, 26, "statusText",                                 false, false, -1, 0,  ""},
  {kStatusBar,       kProgressBar,  true,  12,  92,  288, 17, "",                                           false, true,  2,  0,  ""},
  {kNewSN,           kLabel,        true,  12,  110, 91,  13, "New Serial Number",                          false, false, -1, 0,  ""},
  {kNewSNstr,        kEdit,         true,  12,  126, 93,  21, "",                                           false, false, 3,  15, ""},
  {kBtnClose,        kButton,       true,  144, 126, 75,  25, "Close",                                      false, true,  4,  0,  ""},
  {kBtnStart,        kButton,       true,  225, 126, 75,  25, "Start",                                      false, true,  0,  0,  ""},
}};

// Open Firmware File starts disabled, and FormShow enables it only for "-rep" or "-factory". The
// kNone row with caption "-" is a separator.
constexpr std::array<MenuItemDesign, 4> kFileItems{{
  // id                  caption                   shortcut  check  shown  enabled
  {kOpenFirmwareFile1,   "&Open Firmware File...", "Ctrl+O", false, true,  false},
  {kUpdateFirmware1,     "&Update Firmware",       "Ctrl+F", false, true,  true},
  {kNone,                "-",                      "",       false, true,  true},
  {kExit1,               "&Exit",                  "Ctrl+Q", false, true,  true},
}};

// All four items are checkable. The last two start hidden, and FormShow shows them only in factory
// mode.
constexpr std::array<MenuItemDesign, 4> kSettingsItems{{
  {kVerboseErrorFile1,      "&Verbose Error File",         "", true, true,  true},
  {kForceFindAllCommPorts1, "Force Find All &Comm Ports",  "", true, true,  true},
  {kDontEraseData1,         "&Don't Erase Data",           "", true, false, true},
  {kPromptforSerialNumber1, "&Replace Serial Number",      "", true, false, true},
}};

constexpr std::array<MenuItemDesign, 3> kHelpItems{{
  {kHelp2,  "&Help",     "F1", false, true, true},
  {kNone,   "-",         "",   false, true, true},
  {kAbout1, "&About...", "",   false, true, true},
}};
// clang-format on

constexpr std::array<MenuDesign, 3> kMenus{{
    {"&File", kFileItems},
    {"&Settings", kSettingsItems},
    {"&Help", kHelpItems},
}};

// Intervals in milliseconds. For example, kStart fires 100 ms after ArmStart arms it, and its
// handler disarms it, so each timer fires once per arming.
constexpr std::array<TimerDesign, 3> kTimers{{
    {Timer::kStart, 100},
    {Timer::kEraseWarn, 500},
    {Timer::kConstructorErrors, 100},
}};

// The firmware pattern comes first, with every file as the fallback.
constexpr std::array<FileFilter, 2> kFirmwareFilters{{
    {"Firmware File", "*.txt"},
    {"Any File", "*.*"},
}};

// The default extension matches the first filter's pattern.
constexpr FileDialogDesign kOpenDialog1{"Please select a firmware file", kFirmwareFilters, "txt"};

}  // namespace

// The span views the static table, so it stays valid after the call.
std::span<const ControlDesign> FormControls() {
  return kControls;
}

std::span<const MenuDesign> FormMenus() {
  return kMenus;
}

std::span<const TimerDesign> FormTimers() {
  return kTimers;
}

const FileDialogDesign& OpenDialog1() {
  return kOpenDialog1;
}

// For example, kStatusText is 26 pixels high, more than 13, so it wraps. Every other label is 13
// high and grows to its text instead.
bool Wraps(const ControlDesign& control) {
  return control.kind == ControlKind::kLabel && control.height > kLineHeight;
}

// With the table's orders (Start 0, port box 1, bar 2, edit 3, Close 4), Tab visits Start, the
// port box, the serial-number edit and Close, skipping the bar.
bool TabStop(const ControlDesign& control) {
  return control.tabOrder >= 0 && control.kind != kProgressBar && control.kind != kLabel &&
         control.kind != kPicture && control.kind != kPanel;
}

// Menu-item ids are not in kControls, so this returns null for them.
const ControlDesign* FindControl(Control id) {
  const auto it = std::find_if(kControls.begin(), kControls.end(),
                               [id](const ControlDesign& c) { return c.id == id; });
  return it != kControls.end() ? &*it : nullptr;
}

const MenuItemDesign* FindMenuItem(Control id) {
  // A separator's id is kNone, so without this check the search would return the first separator
  // found.
  if (id == kNone) return nullptr;
  for (const MenuDesign& menu : kMenus) {
    for (const MenuItemDesign& item : menu.items) {
      if (item.id == id) return &item;
    }
  }
  return nullptr;
}

uint32_t TimerInterval(Timer id) {
  for (const TimerDesign& t : kTimers) {
    if (t.id == id) return t.intervalMs;
  }
  // Returned only for an id missing from kTimers.
  return 0;
}

}  // namespace vorobsl
