// Writes our stand-in for the Tz3k 2.04 firmware: a deterministic image with
// the sections, vectors and identity block a real one has, as TI-TXT (the
// sample users load) and as the data the program embeds.
#pragma once

#include <string>

namespace vorobsl {

inline constexpr const char* kSampleFirmwareFile = "Tz3k-2-04.txt";
inline constexpr const char* kBuiltinDataFile = "builtin_firmware_data.cpp";

struct GeneratedFirmware {
  std::string tiTxt;       // contents of kSampleFirmwareFile
  std::string dataSource;  // contents of kBuiltinDataFile
};

GeneratedFirmware GenerateBuiltinFirmware();

}  // namespace vorobsl
