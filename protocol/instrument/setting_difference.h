// A restored setting the instrument does not hold as written, found by reading
// the settings back after a restore (Voro_protocol::VPVerifyInfo).
#pragma once

#include <optional>
#include <string>

namespace vorobsl {

struct SettingDifference {
  std::string setting;                  // named as in the settings file: "wake", "sn", "address"
  std::string restored;                 // the value written back
  std::optional<std::string> readBack;  // what the instrument holds; none when it could not be read

  bool operator==(const SettingDifference&) const = default;
};

// The line that names it to the user and in the log:
// wake: restored "900", the instrument holds "60"
// wake: "900" could not be read back
std::string SettingDifferenceText(const SettingDifference& difference);

}  // namespace vorobsl
