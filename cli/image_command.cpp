#include "cli/image_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/messages.h"
#include "bootloader/ti_txt_reader.h"
#include "cli/message_line.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"

namespace vorobsl::cli {

namespace {

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string VersionText(int32_t version) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", version / 100, version % 100);
  return text;
}

}  // namespace

void DescribeImage(const VoroBSLHost& host, std::ostream& out) {
  out << "Title:    " << host.title << "\n";
  out << "Model:    " << InstrumentModelAt(host.modelIndex).name << " ("
      << static_cast<int>(host.modelIndex) << ")\n";
  out << "Version:  " << VersionText(host.version) << " (" << host.version << ")\n";
  out << "Length:   " << host.imageLength << " characters\n";

  // The image text is a run of sections: '@', four address digits, then two
  // hex characters a byte.
  const std::string text(host.image.get(), host.imageLength);
  const char* label = "Sections: ";
  for (size_t at = text.find('@'); at != std::string::npos;) {
    const size_t next = text.find('@', at + 1);
    const size_t end = next == std::string::npos ? text.size() : next;
    const uint32_t address =
        static_cast<uint32_t>(std::strtoul(text.substr(at + 1, 4).c_str(), nullptr, 16));
    const size_t bytes = (end - std::min(end, at + 5)) / 2;
    out << label << "@" << text.substr(at + 1, 4) << "  " << bytes << " bytes";
    if (bytes > 0) out << " (0x" << Hex4(address) << "..0x" << Hex4(address + bytes - 1) << ")";
    out << "\n";
    label = "          ";
    at = next;
  }
  out << "Vectors: ";
  for (uint32_t vector : host.vectors)
    out << " " << Hex4(vector);
  out << "  (0x" << Hex4(kVectorTable) << "..0x" << Hex4(kVectorTable + 2 * (kVectorCount - 1))
      << ")\n";
}

int RunImage(const Options& options, std::ostream& out, std::ostream& err) {
  VoroBSLHost host(SilentLog());
  const std::string caption = WindowCaption();
  if (host.constructorError < 0) {
    PrintMessage(err, ConstructionError(caption, host.constructorError));
    return 1;
  }
  if (!options.imageFile.empty()) {
    const int r = BSLLoadTIFile(&host, options.imageFile.c_str());
    if (r < 0) {
      PrintMessage(err, FileError(caption, r, options.imageFile));
      return 1;
    }
  }
  DescribeImage(host, out);
  return 0;
}

}  // namespace vorobsl::cli
