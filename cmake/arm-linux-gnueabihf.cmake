# Cross-builds merivol for 32-bit ARM Linux with hardware floating point (Debian's armhf:
# Raspberry Pi OS 32-bit on a Pi 2 or later, other ARMv7 boards) with Debian's cross compiler
# (g++-arm-linux-gnueabihf):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# Debian's armhf, its C library included, is built for ARMv7: the programs do not run on the
# ARMv6 of a Pi 1, Zero or Zero W (Illegal instruction).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(MERIVOL_CROSS_PREFIX arm-linux-gnueabihf)
# The tests run on the Pi 2's Cortex-A7 (ARMv7), the oldest processor the programs are for.
set(MERIVOL_CROSS_EMULATOR qemu-arm-static)
set(MERIVOL_CROSS_EMULATED_CPU cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
