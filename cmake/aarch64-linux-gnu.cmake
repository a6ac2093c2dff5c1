# Cross-builds merivol for 64-bit ARM Linux (Debian's arm64: Raspberry Pi OS 64-bit on a Pi 3,
# 4, 5 or Zero 2 W, other ARMv8 boards) with Debian's cross compiler (g++-aarch64-linux-gnu):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(MERIVOL_CROSS_PREFIX aarch64-linux-gnu)
# The tests run on the oldest processor of those boards, the Pi 3's Cortex-A53 (ARMv8.0,
# without the atomics of ARMv8.1 that qemu's default processor has).
set(MERIVOL_CROSS_EMULATOR qemu-aarch64-static)
set(MERIVOL_CROSS_EMULATED_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
