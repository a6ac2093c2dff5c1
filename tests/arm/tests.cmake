# The tests of an ARM cross-build (cmake/aarch64-linux-gnu.cmake, arm-linux-gnueabihf.cmake):
# the shared tests and the unit tests of the Linux host edges that need no terminal emulator
# (libvterm is the build machine's only), in one program run by ctest under qemu's user-mode
# emulator (the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR). The programs themselves are
# tested on pseudo-terminals and real files by the build machine's tests (tests/arm/e2e.cmake).
include(${CMAKE_CURRENT_SOURCE_DIR}/googletest_or_its_sources.cmake)
if(NOT MERIVOL_GOOGLETEST_FOUND)
  return()
endif()

add_executable(merivol_tests ${MERIVOL_SHARED_TEST_SUPPORT} ${MERIVOL_POSIX_UNIT_TEST_SUPPORT}
                             ${MERIVOL_SHARED_TESTS} ${MERIVOL_POSIX_UNIT_TESTS})
target_include_directories(merivol_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(merivol_tests PRIVATE merivol_recover merivol_process GTest::gtest
                                            GTest::gtest_main)
target_compile_definitions(merivol_tests PRIVATE MERIVOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "qemu-user-static is not installed: ctest starts the ARM test program "
                 "directly, which works only where binfmt_misc hands it to an emulator")
endif()
# One run of the whole program: qemu starts in milliseconds, and the tests take a second.
add_test(NAME ArmBuild.TestsUnderQemu COMMAND merivol_tests --gtest_brief=1)

# The programs are linked static for the board's processor: they run when copied alone.
add_test(NAME ArmBuild.ProgramIsStaticForTheBoard
         COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DPROGRAM=$<TARGET_FILE:merivol>
                 -DPROCESSOR=${CMAKE_SYSTEM_PROCESSOR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/arm/check_static.cmake)
add_test(NAME ArmBuild.RecoverIsStaticForTheBoard
         COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF}
                 -DPROGRAM=$<TARGET_FILE:merivol-recover> -DPROCESSOR=${CMAKE_SYSTEM_PROCESSOR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/arm/check_static.cmake)
