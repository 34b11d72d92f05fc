# Cross-builds the Windows programs on Debian with mingw-w64 (the POSIX-thread
# flavour, whose libstdc++ has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests run under Wine from the build machine, without address randomisation:
# Debian's Wine has no preloader to claim the Windows address ranges before
# the C library places its heap, and Linux puts the heap of Wine's loader
# (linked at 0x7d000000) anywhere in the gigabyte above it. About one start
# in a few thousand found it on the page Wine maps at 0x7ffe0000 and ended at
# once, silently under WINEDEBUG=-all ("failed to map the shared user data").
set(CMAKE_CROSSCOMPILING_EMULATOR setarch -R wine)
