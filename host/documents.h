// Where the programs' texts send the reader: the man page on Linux, the files
// installed beside the programs on Windows (which has no man). One file per
// platform (posix_documents.cpp, win32_documents.cpp).
#pragma once

#include <string>

namespace vorobsl {

// "man vorobsl" here; "README.txt beside vorobsl.exe" on Windows.
std::string ManualOf(const std::string& program);

// Where the licences of the libraries built into the programs are, for the
// window's About: the Windows programs carry them; empty on Linux, where the
// distribution's packages carry their own.
std::string ThirdPartyNotices();

}  // namespace vorobsl
