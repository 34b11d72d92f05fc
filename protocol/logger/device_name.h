// Which names a logger may be given.
#pragma once

namespace vorobsl {

// 1 when name may be given to a logger; kNameEmpty (also for null),
// kNameTooLong (more than 8 characters), kNameReserved (a word of the
// logger's command language), kNameBadCharacter (control, blank, 127, 255) or
// kNameForbiddenPunctuation.
int CheckDeviceName(const char* name);

}  // namespace vorobsl
