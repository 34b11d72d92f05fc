#include "cli/image_command.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/json_report.h"
#include "app/messages.h"
#include "app/preflight.h"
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

struct Section {
  uint32_t address;
  size_t bytes;
};

// The image text is a run of sections: '@', four address digits, then two hex
// characters a byte.
std::vector<Section> Sections(const VoroBSLHost& host) {
  const std::string text(host.image.get(), host.imageLength);
  std::vector<Section> sections;
  for (size_t at = text.find('@'); at != std::string::npos;) {
    const size_t next = text.find('@', at + 1);
    const size_t end = next == std::string::npos ? text.size() : next;
    const uint32_t address =
        static_cast<uint32_t>(std::strtoul(text.substr(at + 1, 4).c_str(), nullptr, 16));
    sections.push_back({address, (end - std::min(end, at + 5)) / 2});
    at = next;
  }
  return sections;
}

nlohmann::json ImageJson(const VoroBSLHost& host, const std::string& file) {
  nlohmann::json sections = nlohmann::json::array();
  for (const Section& section : Sections(host))
    sections.push_back({{"address", section.address}, {"bytes", section.bytes}});
  return {{"command", "image"},
          {"file", TextOrNull(file)},
          {"title", host.title},
          {"model", InstrumentModelAt(host.modelIndex).name},
          {"modelIndex", host.modelIndex},
          {"version", host.version},
          {"length", host.imageLength},
          {"sections", sections},
          {"vectors", host.vectors},
          {"messages", nlohmann::json::array()},
          {"exitStatus", 0}};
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
  for (const Section& section : Sections(host)) {
    out << label << "@" << Hex4(section.address) << "  " << section.bytes << " bytes";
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
  out << "  (0x" << Hex4(kVectorTable) << "..0x" << Hex4(kVectorTable + 2 * (kVectorCount - 1))
      << ")\n";
}

int RunImage(const Options& options, std::ostream& out, std::ostream& err) {
  VoroBSLHost host(SilentLog());
  const std::string caption = WindowCaption();
  std::optional<Message> error;
  if (host.constructorError < 0) {
    error = ConstructionError(caption, host.constructorError);
  } else if (!options.imageFile.empty()) {
    const int r = BSLLoadTIFile(&host, options.imageFile.c_str());
    if (r < 0) error = FileError(caption, r, options.imageFile);
  }
  if (error) {
    PrintMessage(err, *error);
    if (options.json) {
      PrintJson({{"command", "image"},
                 {"file", TextOrNull(options.imageFile)},
                 {"messages", {MessageJson(*error)}},
                 {"exitStatus", 1}},
                out);
    }
    return 1;
  }
  // What the update would refuse before touching an instrument.
  const std::optional<PreflightFailure> unsendable =
      ImageFailure(InstrumentModelAt(host.modelIndex).name, host);
  if (options.json) {
    nlohmann::json document = ImageJson(host, options.imageFile);
    if (unsendable) {
      document["messages"].push_back(MessageJson(unsendable->message));
      document["exitStatus"] = 1;
    }
    PrintJson(document, out);
  } else {
    DescribeImage(host, out);
  }
  if (!unsendable) return 0;
  PrintMessage(err, unsendable->message);
  return 1;
}

}  // namespace vorobsl::cli
