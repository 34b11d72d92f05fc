// How the command line prints a message: "Title: text" on one line.
#pragma once

#include <ostream>

#include "app/message.h"

namespace vorobsl::cli {

inline void PrintMessage(std::ostream& out, const Message& message) {
  out << message.title << ": " << message.text << "\n";
}

}  // namespace vorobsl::cli
