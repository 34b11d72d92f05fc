/*
 * SIGXFSZ is ignored so that writes past the size fail with EFBIG. The soft limit is lowered for
 * the object's life, then put back with the previous handler.
 */
#include <signal.h>
#include <sys/resource.h>

#include "tests/support/file_size_limit.h"

namespace vorobsl::testing {

bool FileSizeLimitsWork() {
  return true;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // a failed write, not a dead process
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  previousLimit_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is restored; the hard limit read just now is kept.
  limit.rlim_cur = previousLimit_;
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, previousHandler_);
}

}  // namespace vorobsl::testing
