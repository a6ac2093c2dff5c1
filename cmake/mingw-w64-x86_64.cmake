# Cross-builds the Windows x86-64 console program on Linux with Debian's mingw-w64 toolchain
# (package g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix flavour of the compilers is the one whose C++ library has std::thread, which
# GoogleTest needs; the program itself starts no thread of its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MERIVOL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MERIVOL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MERIVOL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MERIVOL_MINGW_PREFIX}-windres)

# Headers and libraries come from the toolchain's own tree only; programs (cmake, groff)
# from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MERIVOL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
