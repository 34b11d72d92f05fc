// vorobsl-make-firmware FOLDER: writes the sample TI-TXT file and the embedded
// image data into FOLDER (the source tree's firmware/ when regenerating);
// with --samples, every model's sample TI-TXT file (the package's).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "firmware/firmware_generator.h"

namespace {

// Writes the bytes in binary mode, so line ends stay as given, replacing any earlier file. It
// reports the path on stderr and returns false if the stream failed at any point.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing before the check counts a failed final flush as a failure.
  out.close();
  if (!out) std::fprintf(stderr, "vorobsl-make-firmware: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Writes the sample TI-TXT firmware file and the built-in image's data into FOLDER.",
               "vorobsl-make-firmware");
  app.set_version_flag("--version", "vorobsl-make-firmware " VOROBSL_VERSION);
  std::string folderName;
  app.add_option("FOLDER", folderName, "an existing folder (the source tree's firmware/)")
      ->required()
      ->check(CLI::ExistingDirectory);
  bool samples = false;
  app.add_flag("--samples", samples,
               "write the sample firmware file of every model a file's name can say instead");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {  // --help, --version
    return app.exit(done);
  } catch (const CLI::ParseError& error) {
    // Bad arguments, including a FOLDER that does not exist, exit with 2.
    std::fprintf(stderr, "vorobsl-make-firmware: %s\nRun \"vorobsl-make-firmware --help\".\n",
                 error.what());
    return 2;
  }
  const std::filesystem::path folder = folderName;
  // --samples writes only the per-model samples and stops at the first file that fails.
  if (samples) {
    for (const vorobsl::SampleFirmware& sample : vorobsl::kSampleFirmware) {
      if (!WriteFile(folder / sample.fileName, vorobsl::SampleTiTxt(sample))) return 1;
    }
    return 0;
  }
  const vorobsl::GeneratedFirmware firmware = vorobsl::GenerateBuiltinFirmware();
  // With &&, a failed sample file leaves the data file unwritten, and the exit status is 1.
  const bool ok = WriteFile(folder / vorobsl::kSampleFirmwareFile, firmware.tiTxt) &&
                  WriteFile(folder / vorobsl::kBuiltinDataFile, firmware.dataSource);
  return ok ? 0 : 1;
}
