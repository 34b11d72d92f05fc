// A VoroLog at the trace level in its own folder, for tests that check what was logged.
#pragma once

#include <string>

#include "log/voro_log.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::testing {

class LogCapture {
 public:
  explicit LogCapture(uint32_t level = VoroLog::kTraces)
      : log_(dir_.File("log.txt").c_str(), level, false) {}

  VoroLog& Log() { return log_; }
  std::string Text() const { return ReadFileBytes(log_.Path()); }
  // True when some line reads "<stamp> - module: message".
  bool Has(const std::string& module, const std::string& message) const {
    return Text().find(" - " + module + ": " + message + "\r\n") != std::string::npos;
  }
  bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

 private:
  TempDir dir_;
  VoroLog log_;
};

}  // namespace vorobsl::testing
