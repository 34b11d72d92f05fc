// Writes our stand-in for the Tz3k 2.04 firmware: a deterministic image with
// the sections, vectors and identity block a real one has, as TI-TXT (the
// sample users load) and as the data the program embeds; and a sample like it
// for each model a firmware file can name.
#pragma once

#include <string>

namespace vorobsl {

// A sample firmware file users load: its name says the model (the model
// table's code) and the version, as firmware files are named; the firmware
// identifies as identity.
struct SampleFirmware {
  const char* fileName;
  const char* identity;
};

// One for each model a file's name can say, a version above the simulator's
// (sim/sim_model.cpp), so that each updates its model; the first is the
// built-in image (kSampleFirmwareFile).
inline constexpr SampleFirmware kSampleFirmware[] = {
    {"Tz3k-2-04.txt", "TZ3K 2.04"},   {"Tz30-1-14.txt", "TZ30 1.14"}, {"VS-1-11.txt", "VS 1.11"},
    {"HYGRL-1-21.txt", "HYGRL 1.21"}, {"TC-2-11.txt", "TC 2.11"},     {"ST-1-41.txt", "ST 1.41"},
    {"ISVX-1-08.txt", "ISVX 1.08"},   {"HM3-3-53.txt", "HM3 3.53"},
};

// The TI-TXT file of a sample: the built-in image's code and vectors, with
// the sample's identity block.
std::string SampleTiTxt(const SampleFirmware& sample);

inline constexpr const char* kSampleFirmwareFile = kSampleFirmware[0].fileName;
inline constexpr const char* kBuiltinDataFile = "builtin_firmware_data.cpp";

struct GeneratedFirmware {
  std::string tiTxt;       // contents of kSampleFirmwareFile
  std::string dataSource;  // contents of kBuiltinDataFile
};

GeneratedFirmware GenerateBuiltinFirmware();

}  // namespace vorobsl
