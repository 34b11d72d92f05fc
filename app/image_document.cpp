/*
 * Examines a firmware image for vorobsl image: loads a file into the bootloader host or keeps the
 * built-in one, checks its signature, asks whether an update would send it, and builds the JSON
 * document from the findings. ExamineImage must run before ImageJson, which reads both the
 * findings and the image the host now holds.
 */
#include "app/image_document.h"

#include <algorithm>
#include <cstdlib>

#include "app/firmware_signature.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/preflight.h"
#include "bootloader/ti_txt_reader.h"
#include "host/key_folder.h"
#include "model/instrument_model.h"
#include "signature/trusted_keys.h"

namespace vorobsl {

namespace {

// Loads the file at path into host, its signature checked into *signature:
// nothing, or the error to show.
std::optional<Message> LoadSignedFile(const std::string& path,
                                      const std::vector<std::string>& keyFiles, VoroBSLHost* host,
                                      std::optional<SignatureCheck>* signature) {
  std::string text;
  // The file is read into text once: the signature is checked on exactly these bytes, and the same
  // text is then loaded, so what was checked is what the host holds.
  int r = BSLReadTIFile(host, path.c_str(), &text);
  if (r < 0) return FileError(WindowCaption(), r, path);
  std::vector<SigningKey> keys;
  std::string problem;
  // A key file that cannot be read stops here, before the signature is checked or anything is
  // loaded.
  if (LoadTrustedKeys({TrustedKeysFolder(), keyFiles, false}, &keys, &problem) < 0) {
    return KeyFileError(problem);
  }
  *signature = CheckFileSignature(text, path, keys);
  r = BSLLoadTIText(host, text, path.c_str());
  if (r < 0) return FileError(WindowCaption(), r, path);
  return std::nullopt;
}

}  // namespace

// The image text is a run of sections: '@', four address digits, then two hex
// characters a byte.
std::vector<ImageSection> ImageSections(const VoroBSLHost& host) {
  const std::string text(host.image.get(), host.imageLength);
  std::vector<ImageSection> sections;
  for (size_t at = text.find('@'); at != std::string::npos;) {
    const size_t next = text.find('@', at + 1);
    const size_t end = next == std::string::npos ? text.size() : next;
    const uint32_t address =
        static_cast<uint32_t>(std::strtoul(text.substr(at + 1, 4).c_str(), nullptr, 16));
    // at + 5 skips the '@' and the four digits, and min keeps a section shorter than that at 0
    // bytes. Example: @4400AABB followed by '@' gives address 0x4400 and (9 - 5) / 2 = 2 bytes.
    sections.push_back({address, (end - std::min(end, at + 5)) / 2});
    at = next;
  }
  return sections;
}

ImageFindings ExamineImage(VoroBSLHost* host, const std::string& file,
                           const std::vector<std::string>& keyFiles) {
  ImageFindings found;
  if (host->constructorError < 0) {
    found.error = ConstructionError(WindowCaption(), host->constructorError);
  } else if (!file.empty()) {
    found.error = LoadSignedFile(file, keyFiles, host, &found.signature);
  }
  if (found.error) return found;
  found.warning = UnsignedWarning(file, found.signature);
  if (found.signature) {
    // requireSigned is false here, so an unsigned file only gets a warning; an unknown key or a
    // bad signature becomes the refusal.
    if (const int r = SignatureResult(*found.signature, false); r < 0) {
      found.refusal = SignatureMessage(file, *found.signature, r);
    }
  }
  if (!found.refusal) {
    if (auto unsendable = ImageFailure(InstrumentModelAt(host->modelIndex).name, *host)) {
      found.refusal = unsendable->message;
    }
  }
  return found;
}

nlohmann::json ImageJson(const VoroBSLHost& host, const std::string& file,
                         const ImageFindings& found) {
  if (found.error) {
    return {{"command", "image"},
            {"file", TextOrNull(file)},
            {"messages", {MessageJson(*found.error)}},
            {"exitStatus", 1}};
  }
  nlohmann::json sections = nlohmann::json::array();
  for (const ImageSection& section : ImageSections(host))
    sections.push_back({{"address", section.address}, {"bytes", section.bytes}});
  nlohmann::json messages = nlohmann::json::array();
  for (const std::optional<Message>& message : {found.warning, found.refusal}) {
    if (message) messages.push_back(MessageJson(*message));
  }
  return {{"command", "image"},
          {"file", TextOrNull(file)},
          {"title", host.title},
          {"model", InstrumentModelAt(host.modelIndex).name},
          {"modelIndex", host.modelIndex},
          {"version", host.version},
          {"length", host.imageLength},
          {"sections", sections},
          {"vectors", host.vectors},
          {"signature", SignatureJson(found.signature)},
          {"messages", messages},
          {"exitStatus", found.refusal ? 1 : 0}};
}

}  // namespace vorobsl
