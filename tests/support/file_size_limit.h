// Makes writes beyond a size fail (EFBIG) for the life of the scope, as a full
// disk would: a failure in the middle of a file, whatever the user's rights.
// One file per platform; Windows has no such limit.
#pragma once

#include <cstdint>

namespace vorobsl::testing {

// False where the system cannot limit file sizes: tests that need it skip.
bool FileSizeLimitsWork();

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t previousLimit_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace vorobsl::testing
