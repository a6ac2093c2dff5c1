# The programs of the ARM cross-builds on this machine's pseudo-terminals and files, under
# qemu's user-mode emulator: for each build directory in MERIVOL_ARM_BUILDS, the program
# merivol_<arch>_tests (arm64, armhf) holds the end-to-end tests that make sense there, run by
# tests/arm/run-e2e, which also says which it leaves out and why. Each test starts the
# programs through a script that runs them under qemu, since binfmt_misc, which would let the
# kernel start them directly, is often missing in a container. Not run through ctest, as the
# wine tests are not: the builds of the Linux tests keep one list of ctest names.
set(MERIVOL_ARM_BUILDS "" CACHE STRING
    "ARM cross-build directories whose programs to test under qemu (tests/run-all names two)")
if(NOT MERIVOL_ARM_BUILDS)
  return()
endif()

# The test files that start the programs as a user would. Left out: those that use strace
# throughout, which would trace qemu (tests/arm/run-e2e says why), the memory limits (ulimit -v
# limits qemu, which needs far more than the program), and those that test this machine's own
# code in-process or the test harness.
set(MERIVOL_QEMU_E2E_TESTS
  error_causes_e2e_test.cpp
  job_control_e2e_test.cpp
  listed_names_e2e_test.cpp
  man_page_test.cpp
  prompt_row_e2e_test.cpp
  readme_pictures_test.cpp
  recover_e2e_test.cpp
  screen_e2e_test.cpp
  scripts_e2e_test.cpp
  strict_umask_e2e_test.cpp
  terminal_kinds_e2e_test.cpp
  tmux_e2e_test.cpp
  usage_e2e_test.cpp
  fault/bad_input_test.cpp
  fault/concurrent_runs_test.cpp
  fault/file_system_test.cpp
  fault/flush_fault_test.cpp)

foreach(build IN LISTS MERIVOL_ARM_BUILDS)
  load_cache(${build} READ_WITH_PREFIX ARM_ MERIVOL_PACKAGE_ARCHITECTURE
             MERIVOL_CROSS_EMULATOR_COMMAND)
  if(NOT ARM_MERIVOL_PACKAGE_ARCHITECTURE OR NOT ARM_MERIVOL_CROSS_EMULATOR_COMMAND)
    message(FATAL_ERROR "${build} is not a configured ARM cross-build with qemu "
                        "(cmake/aarch64-linux-gnu.cmake or cmake/arm-linux-gnueabihf.cmake)")
  endif()
  set(MERIVOL_QEMU_ARCHITECTURE ${ARM_MERIVOL_PACKAGE_ARCHITECTURE})
  set(MERIVOL_QEMU_EMULATOR "")
  foreach(word IN LISTS ARM_MERIVOL_CROSS_EMULATOR_COMMAND)
    string(APPEND MERIVOL_QEMU_EMULATOR "'${word}' ")
  endforeach()
  set(launchers ${CMAKE_CURRENT_BINARY_DIR}/${MERIVOL_QEMU_ARCHITECTURE})
  foreach(MERIVOL_QEMU_PROGRAM_NAME IN ITEMS merivol merivol-recover)
    set(MERIVOL_QEMU_PROGRAM ${build}/${MERIVOL_QEMU_PROGRAM_NAME})
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/arm/under-qemu.in
                   ${launchers}/${MERIVOL_QEMU_PROGRAM_NAME} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()

  set(tests merivol_${MERIVOL_QEMU_ARCHITECTURE}_tests)
  add_executable(${tests} ${MERIVOL_TEST_SUPPORT} ${MERIVOL_PICTURE_SOURCES}
                         ${MERIVOL_QEMU_E2E_TESTS})
  target_include_directories(${tests} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${tests} PRIVATE merivol_recover merivol_process GTest::gtest
                                         GTest::gtest_main PkgConfig::VTERM)
  target_compile_definitions(${tests} PRIVATE
    MERIVOL_BINARY="${launchers}/merivol"
    MERIVOL_RECOVER_BINARY="${launchers}/merivol-recover"
    MERIVOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MERIVOL_BUILD_DIR="${CMAKE_BINARY_DIR}")
endforeach()
