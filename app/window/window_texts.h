// The window's own texts: the labels that name the model, and its own
// messages (the close refusal, Help and About).
#pragma once

#include <string>

#include "app/message.h"
#include "app/messages.h"
#include "app/window/program_version.h"

namespace vorobsl {

std::string UserText1(const std::string& model);
std::string CommLabelText(const std::string& model);
// lblConnect while idle, during an update and after a good one.
std::string ConnectText(const std::string& model);
std::string DontDisconnectText(const std::string& model);
std::string MayDisconnectText(const std::string& model);

// "Help": the operating instructions; erasesData adds the paragraph about
// stored data.
Message Help(const std::string& caption, const std::string& model, bool erasesData);

// "About": the program's version from its version record.
Message About(const ProgramVersionRecord& version);

// What `vorobsl-window --help` prints.
std::string WindowProgramHelp();

}  // namespace vorobsl
