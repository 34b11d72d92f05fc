// What a firmware image holds and whether an update would send it, as
// `vorobsl image` describes it and its JSON document (docs/vorobsl.schema.json)
// gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "bootloader/voro_bsl_host.h"
#include "signature/minisign.h"

namespace vorobsl {

struct ImageSection {
  uint32_t address;
  size_t bytes;
};

// The sections of the image host holds, in its order.
std::vector<ImageSection> ImageSections(const VoroBSLHost& host);

struct ImageFindings {
  // The host or the file is not usable: nothing else is known.
  std::optional<Message> error;
  std::optional<SignatureCheck> signature;  // a file's; none for the built-in image
  std::optional<Message> warning;           // loaded unsigned
  std::optional<Message> refusal;           // what an update would refuse before starting
};

// Loads file (none: the built-in image stays) into host, its signature
// checked against the trusted keys and keyFiles (described, not refused), and
// finds what an update would refuse: the signature first, as the update
// checks it before the image.
ImageFindings ExamineImage(VoroBSLHost* host, const std::string& file,
                           const std::vector<std::string>& keyFiles);

// The document of what ExamineImage found; exit status 1 on an error or a refusal.
nlohmann::json ImageJson(const VoroBSLHost& host, const std::string& file,
                         const ImageFindings& found);

}  // namespace vorobsl
