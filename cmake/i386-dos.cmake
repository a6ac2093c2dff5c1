# Cross-builds the DOS program, MERIVOL.COM, on Linux with Debian's own g++ and binutils:
#   cmake --preset dos && cmake --build --preset dos
# g++ -m16 makes 80386 code that runs in real mode. The C++ library's headers are the 32-bit
# ones (package lib32stdc++-12-dev, with libc6-dev-i386 for the C headers they include); none
# of the library's binaries is linked, they are protected-mode code: src/dos/ gives the program
# what it needs of them, and cmake/dos.cmake links it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(MERIVOL_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# Nothing can be linked before the program's own start-up and run-time are there.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The code must fit one segment: optimised for size unless a build type is named.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The DOS build is optimised for size")

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE MERIVOL_GCC_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" MERIVOL_GCC_MAJOR "${MERIVOL_GCC_VERSION}")
set(MERIVOL_DOS_CXX_CONFIG /usr/include/x86_64-linux-gnu/c++/${MERIVOL_GCC_MAJOR}/32)
if(NOT EXISTS ${MERIVOL_DOS_CXX_CONFIG}/bits/c++config.h)
  message(FATAL_ERROR "The DOS build needs the 32-bit C++ library headers: "
                      "apt-get install lib32stdc++-${MERIVOL_GCC_MAJOR}-dev libc6-dev-i386")
endif()

# Real-mode 80386 code without the x87 (an 80386 may have none), exceptions or RTTI; the stack
# kept at 4-byte alignment. No protector or position-independent code: there is no C library
# behind the one and no loader for the other.
set(MERIVOL_DOS_FLAGS "-m16 -march=i386 -mno-80387 -mno-sse -mno-mmx -mpreferred-stack-boundary=2 -ffreestanding -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables")
set(CMAKE_C_FLAGS_INIT "${MERIVOL_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT
    "${MERIVOL_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -isystem ${MERIVOL_DOS_CXX_CONFIG}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
