// Loading a firmware image from a TI-TXT file.
//
// The file holds sections, each an address line "@XXXX" followed by data lines
// of up to 16 bytes in hex, and ends with a line "q". Code and data sections go
// into the image text; sections starting in 0xFA00..0xFDFE (the bootloader's
// own flash) are skipped; a section from 0xFFE0 on fills the vector table.
// Title, target model and version come from the file's name:
// "Tz3k-2-04.txt" is "Tz3k 2.04", model TZ3K, version 204.
#pragma once

#include <string>
#include <string_view>

namespace vorobsl {

struct VoroBSLHost;

// 1 loaded (image, title, version, modelIndex and vectors replaced); kNotTiText;
// kOutOfMemory; the negated errno when the file cannot be opened. On failure the
// previous image, title, version and modelIndex stay, but the vector table has
// been reset to kNoVector (and partly filled when the file got that far).
int BSLLoadTIFile(VoroBSLHost* host, const char* path);

// The bytes BSLLoadTIFile reads from path into *text, for a caller that
// checks them before loading them with BSLLoadTIText: 1; kNotTiText for what is
// no regular file; the negated errno when it cannot be opened; kOutOfMemory.
int BSLReadTIFile(const VoroBSLHost* host, const char* path, std::string* text);

// The same from a file's text already in memory; name (the file's name or
// path) gives the title, model and version and names the file in the log.
// 1, kNotTiText, kOutOfMemory, or kMissingArgument for no name.
int BSLLoadTIText(VoroBSLHost* host, std::string_view text, const char* name);

}  // namespace vorobsl
