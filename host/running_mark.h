// A mark, held while one of the programs runs, by which an installer tells
// that replacing or removing the programs' files now would fail halfway (a
// running program's file cannot be replaced on Windows) and asks the user to
// close it first. One file per platform (posix_running_mark.cpp,
// win32_running_mark.cpp).
#pragma once

namespace vorobsl {

// Held from construction to destruction; several may be held at once, by one
// program or by several. On Windows the mutex "VoroBSL.Running", which the
// installer (packaging/windows/vorobsl.nsi) opens by that name; nothing on
// Linux, whose packages replace files in place under a running program.
class RunningMark {
 public:
  RunningMark();
  ~RunningMark();
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  // Windows's mutex; Linux holds nothing.
  [[maybe_unused]] void* handle_ = nullptr;
};

}  // namespace vorobsl
