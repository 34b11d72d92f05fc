/*
 * On POSIX the mark holds nothing: constructing and destroying it do no work.
 */
#include "host/running_mark.h"

namespace vorobsl {

RunningMark::RunningMark() = default;

RunningMark::~RunningMark() = default;

}  // namespace vorobsl
