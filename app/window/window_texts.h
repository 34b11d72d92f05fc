// The window's own texts: the labels that name the model, the close refusal,
// Help and About.
#pragma once

#include <string>

#include "app/window/program_version.h"

namespace vorobsl {

std::string UserText1(const std::string& model);
std::string CommLabelText(const std::string& model);
// lblConnect while idle, during an update and after a good one.
std::string ConnectText(const std::string& model);
std::string DontDisconnectText(const std::string& model);
std::string MayDisconnectText(const std::string& model);

// Refusing to close while an update runs ("Don't Quit Now!").
std::string DontQuitText(const std::string& caption, const std::string& model);

// The operating instructions; erasesData adds the paragraph about stored data.
std::string HelpText(const std::string& caption, const std::string& model, bool erasesData);

std::string AboutText(const ProgramVersionRecord& version);

}  // namespace vorobsl
