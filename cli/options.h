// The command line of vorobsl: which command, with which options (CLI11).
#pragma once

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorobsl::cli {

enum class Command { kNone, kUpdate, kStation, kHistory, kPorts, kInfo, kImage };

struct Options {
  Command command = Command::kNone;
  std::string port;                // info, and update of one instrument
  std::vector<std::string> ports;  // update: every instrument's port (--port, --ports-file)
  std::string firmware;            // update, station: a TI-TXT file in place of the built-in image
  // update, station, image: public-key files trusted beside the maker's and the keys folder's
  std::vector<std::string> trustedKeys;
  bool requireSigned = false;  // update, station: refuse a firmware file without a signature
  bool rep = false;
  bool factory = false;
  std::string newSerial;
  bool dontEraseData = false;
  bool yes = false;  // answer OK to every question
  // update, station: go on when an instrument will not give some settings
  bool allowPartialSettings = false;
  bool allowOlder = false;    // load the image over newer firmware
  std::string recoverSerial;  // update: whose unfinished update to finish
  std::string settingsFile;   // update: the settings to give back
  std::string dataDir;
  bool verbose = false;
  bool json = false;      // one JSON document on stdout; progress and messages on stderr
  bool all = false;       // ports: probe the system's fixed names as well (ttyS0..ttyS15)
  std::string imageFile;  // image: the file to describe, empty for the built-in image
  // station
  std::string watch;        // the folder of port links; empty: the system's
  std::vector<int> models;  // the models to update (rows of the model table); empty: any
  bool force = false;       // load the image's own version again
  std::string report;       // the report's JSON Lines file; empty: none
  int exitAfter = 0;        // end once this many instruments have ended; 0: at Ctrl-C
  int atOnce = 0;           // at most this many updates at once; 0: the station's default
  // history
  std::string serial;     // of this serial number only
  std::time_t since = 0;  // begun at this moment or later
  bool csv = false;       // comma-separated values on stdout
};

// Exit status of a usage error.
inline constexpr int kUsageError = 2;

// Reads the command line into options. Nothing when the command is to run;
// otherwise the exit status to end with: 0 after --help or --version (printed
// on out), kUsageError after a mistake (said on err, "vorobsl: " first).
std::optional<int> ParseOptions(int argc, const char* const* argv, Options* options,
                                std::ostream& out, std::ostream& err);

}  // namespace vorobsl::cli
