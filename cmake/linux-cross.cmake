# The part the Linux cross-builds share (cmake/aarch64-linux-gnu.cmake and
# cmake/arm-linux-gnueabihf.cmake set the prefix of the toolchain and name its emulator).
set(CMAKE_C_COMPILER ${MERIVOL_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${MERIVOL_CROSS_PREFIX}-g++)

# Headers and libraries come from the toolchain's own tree only; programs (cmake, gzip,
# objcopy, dpkg) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MERIVOL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build machine runs the cross-built programs and tests under qemu's user-mode emulator
# (package qemu-user-static), started by name rather than left to binfmt_misc, which a
# container often lacks. MERIVOL_CROSS_EMULATOR_COMMAND is how the tests start a program.
# -L: the dynamic loader and libraries of a dynamically linked test come from the toolchain's
# tree (the programs themselves are static and need none).
find_program(MERIVOL_CROSS_EMULATOR_PATH ${MERIVOL_CROSS_EMULATOR})
if(MERIVOL_CROSS_EMULATOR_PATH)
  set(MERIVOL_CROSS_EMULATOR_COMMAND ${MERIVOL_CROSS_EMULATOR_PATH} -cpu
      ${MERIVOL_CROSS_EMULATED_CPU} CACHE INTERNAL "How this machine runs the build's programs")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MERIVOL_CROSS_EMULATOR_COMMAND} -L ${CMAKE_FIND_ROOT_PATH})
endif()
