/*
 * Serves the image command. A host built with the built-in firmware and a silent log goes to
 * ExamineImage, which may load a file into it. The result is printed as JSON, or as a labelled
 * description followed by the signature line. Error, warning and refusal messages go to err in
 * either mode.
 */
#include "cli/image_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/firmware_signature.h"
#include "app/image_document.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "cli/message_line.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"

namespace vorobsl::cli {

namespace {

std::string Hex4(uint32_t value) {
  char text[8];
  // Masks to the low 16 bits, so 0x1FFE0 prints as FFE0.
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

}  // namespace

void DescribeImage(const VoroBSLHost& host, std::ostream& out) {
  out << "Title:    " << host.title << "\n";
  out << "Model:    " << InstrumentModelAt(host.modelIndex).name << " ("
      << static_cast<int>(host.modelIndex) << ")\n";
  out << "Version:  " << VersionText(static_cast<uint32_t>(host.version)) << " (" << host.version
      << ")\n";
  out << "Length:   " << host.imageLength << " characters\n";
  const char* label = "Sections: ";
  for (const ImageSection& section : ImageSections(host)) {
    out << label << "@" << Hex4(section.address) << "  " << section.bytes << " bytes";
    // An empty section prints no range, because its end address would fall below its start; @C000
    // with 16 bytes shows 0xC000..0xC00F.
    if (section.bytes > 0) {
      out << " (0x" << Hex4(section.address) << "..0x"
          << Hex4(section.address + static_cast<uint32_t>(section.bytes) - 1) << ")";
    }
    out << "\n";
    label = "          ";
  }
  out << "Vectors: ";
  for (uint32_t vector : host.vectors)
    out << " " << Hex4(vector);
  // Vectors are two bytes apart, so the last of kVectorCount starts at kVectorTable + 2 *
  // (kVectorCount - 1).
  out << "  (0x" << Hex4(kVectorTable) << "..0x" << Hex4(kVectorTable + 2 * (kVectorCount - 1))
      << ")\n";
}

int RunImage(const Options& options, std::ostream& out, std::ostream& err) {
  // Reads a file and opens no port: the system's clock times the read.
  EngineContext context;
  VoroBSLHost host(SilentLog(), context);
  const ImageFindings found = ExamineImage(&host, options.imageFile, options.trustedKeys);
  if (options.json) {
    PrintJson(ImageJson(host, options.imageFile, found), out);
  } else if (!found.error) {
    DescribeImage(host, out);
    out << "Signature: " << SignatureLine(found.signature) << "\n";
  }
  for (const std::optional<Message>& message : {found.error, found.warning, found.refusal}) {
    if (message) PrintMessage(err, *message);
  }
  // A refusal fails the command even when the image was described.
  return found.error || found.refusal ? 1 : 0;
}

}  // namespace vorobsl::cli
