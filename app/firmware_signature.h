// What a firmware file's signature means for the update, in the words every
// front end shows: the verdict's code, its messages and its JSON.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/message.h"
#include "signature/minisign.h"

namespace vorobsl {

// 1 for a good signature; 0 for none, where none is required, else
// kUnsignedRefused; kBadSignature (a changed file or trusted comment, or a
// signature file that is none); kUnknownSigner.
int SignatureResult(const SignatureCheck& check, bool requireSigned);

// Why the file at path is refused (r from SignatureResult, negative), or the
// warning for an unsigned file loaded anyway (r 0).
Message SignatureMessage(const std::string& path, const SignatureCheck& check, int r);

// The warning for the file at path loaded with check: an unsigned one's, else nothing.
std::optional<Message> UnsignedWarning(const std::string& path,
                                       const std::optional<SignatureCheck>& check);

// The window's question before it loads the unsigned file at path.
Message UnsignedQuestion(const std::string& path);

// "Key File Error": a trusted key's file is none (problem says which and why).
Message KeyFileError(const std::string& problem);

// "good", "none", "bad" or "unknown key"; "built in" for the built-in image
// (no check: it is part of the signed program).
std::string SignatureStateName(const std::optional<SignatureCheck>& check);

// One line for a person: the state, with the signer's key ID and trusted
// comment when good.
std::string SignatureLine(const std::optional<SignatureCheck>& check);

// The "signature" object of the documents (docs/vorobsl.schema.json).
nlohmann::json SignatureJson(const std::optional<SignatureCheck>& check);

}  // namespace vorobsl
