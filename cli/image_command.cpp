#include "cli/image_command.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/firmware_signature.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/preflight.h"
#include "bootloader/ti_txt_reader.h"
#include "cli/message_line.h"
#include "host/key_folder.h"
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

nlohmann::json ImageJson(const VoroBSLHost& host, const std::string& file,
                         const std::optional<SignatureCheck>& signature) {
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
          {"signature", SignatureJson(signature)},
          {"messages", nlohmann::json::array()},
          {"exitStatus", 0}};
}

// Loads the file options name into host, its signature checked into
// *signature (described, not refused): nothing, or the error to show.
std::optional<Message> LoadSignedFile(const Options& options, VoroBSLHost* host,
                                      std::optional<SignatureCheck>* signature) {
  const std::string& path = options.imageFile;
  std::string text;
  int r = BSLReadTIFile(host, path.c_str(), &text);
  if (r < 0) return FileError(WindowCaption(), r, path);
  std::vector<SigningKey> keys;
  std::string problem;
  if (LoadTrustedKeys({TrustedKeysFolder(), options.trustedKeys, false}, &keys, &problem) < 0) {
    return KeyFileError(problem);
  }
  *signature = CheckFileSignature(text, path, keys);
  r = BSLLoadTIText(host, text, path.c_str());
  if (r < 0) return FileError(WindowCaption(), r, path);
  return std::nullopt;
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
  // Reads a file and opens no port: the system's clock times the read.
  EngineContext context;
  VoroBSLHost host(SilentLog(), context);
  const std::string caption = WindowCaption();
  std::optional<Message> error;
  std::optional<SignatureCheck> signature;
  if (host.constructorError < 0) {
    error = ConstructionError(caption, host.constructorError);
  } else if (!options.imageFile.empty()) {
    error = LoadSignedFile(options, &host, &signature);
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
  // What the update would refuse before touching an instrument: its
  // signature first, as the update checks it before the image.
  std::optional<Message> refusal;
  std::optional<Message> warning = UnsignedWarning(options.imageFile, signature);
  if (signature) {
    if (const int r = SignatureResult(*signature, false); r < 0) {
      refusal = SignatureMessage(options.imageFile, *signature, r);
    }
  }
  if (!refusal) {
    if (auto unsendable = ImageFailure(InstrumentModelAt(host.modelIndex).name, host)) {
      refusal = unsendable->message;
    }
  }
  if (options.json) {
    nlohmann::json document = ImageJson(host, options.imageFile, signature);
    for (const std::optional<Message>& message : {warning, refusal}) {
      if (message) document["messages"].push_back(MessageJson(*message));
    }
    if (refusal) document["exitStatus"] = 1;
    PrintJson(document, out);
  } else {
    DescribeImage(host, out);
    out << "Signature: " << SignatureLine(signature) << "\n";
  }
  if (warning) PrintMessage(err, *warning);
  if (!refusal) return 0;
  PrintMessage(err, *refusal);
  return 1;
}

}  // namespace vorobsl::cli
