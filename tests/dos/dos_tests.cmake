# MERIVOL.COM under DOSBox, when a DOS build is named: tests/run-all makes one in build-dos and
# runs build/tests/merivol_dos_tests through tests/dos/run-under-dosbox, which starts several
# shards of it at once (each case is one DOSBox run of under a second, nearly all start-up).
# Not run through ctest, as the wine tests are not: the builds of the Linux tests keep one
# list of ctest names.
set(MERIVOL_DOS_BUILD "" CACHE PATH
    "A DOS build directory (cmake --preset dos) whose MERIVOL.COM to test under DOSBox")
if(NOT MERIVOL_DOS_BUILD)
  return()
endif()
file(GLOB MERIVOL_DOS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(merivol_dos_tests ${MERIVOL_TEST_SUPPORT} ${MERIVOL_DOS_TESTS})
target_include_directories(merivol_dos_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(merivol_dos_tests PRIVATE merivol_process GTest::gtest GTest::gtest_main
                                                PkgConfig::VTERM)
target_compile_definitions(merivol_dos_tests PRIVATE
  MERIVOL_BINARY="$<TARGET_FILE:merivol>"
  MERIVOL_DOS_BUILD="${MERIVOL_DOS_BUILD}"
  MERIVOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
