// vorobsl-make-firmware FOLDER: writes the sample TI-TXT file and the embedded
// image data into FOLDER (the source tree's firmware/ when regenerating).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/firmware_generator.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "vorobsl-make-firmware: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorobsl-make-firmware FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const vorobsl::GeneratedFirmware firmware = vorobsl::GenerateBuiltinFirmware();
  const bool ok = WriteFile(folder / vorobsl::kSampleFirmwareFile, firmware.tiTxt) &&
                  WriteFile(folder / vorobsl::kBuiltinDataFile, firmware.dataSource);
  return ok ? 0 : 1;
}
