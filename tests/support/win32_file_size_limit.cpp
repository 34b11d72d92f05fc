#include "tests/support/file_size_limit.h"

namespace vorobsl::testing {

bool FileSizeLimitsWork() {
  return false;
}

// Nothing to limit: the tests that need a full disk skip here.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace vorobsl::testing
