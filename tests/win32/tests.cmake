# The tests of the Windows build: the shared tests and those of the Windows host edges, in one
# program linked static, run by ctest under wine when cross-built (tests/win32/run-under-wine
# gives every run a wine prefix of its own) and directly on Windows.

include(${CMAKE_CURRENT_SOURCE_DIR}/googletest_or_its_sources.cmake)
if(NOT MERIVOL_GOOGLETEST_FOUND)
  return()
endif()

file(GLOB MERIVOL_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*_test.cpp)
add_executable(merivol_tests ${MERIVOL_SHARED_TEST_SUPPORT} ${MERIVOL_SHARED_TESTS}
                             ${MERIVOL_WIN32_TESTS})
target_include_directories(merivol_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(merivol_tests PRIVATE merivol_recover merivol_process GTest::gtest
                                            GTest::gtest_main)
target_link_options(merivol_tests PRIVATE -static)
target_compile_definitions(merivol_tests PRIVATE
  MERIVOL_BINARY="$<TARGET_FILE:merivol>"
  MERIVOL_RECOVER_BINARY="$<TARGET_FILE:merivol-recover>"
  MERIVOL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(merivol_tests merivol merivol-recover)

if(CMAKE_CROSSCOMPILING)
  set_property(TARGET merivol_tests PROPERTY CROSSCOMPILING_EMULATOR
               ${CMAKE_CURRENT_SOURCE_DIR}/win32/run-under-wine)
endif()
# One run of the whole program under one wine prefix: a prefix takes seconds to make.
add_test(NAME WindowsBuild.TestsUnderWine COMMAND merivol_tests --gtest_brief=1)

# The programs run when copied alone onto a Windows machine: they import system libraries only.
find_program(MERIVOL_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump
             objdump)
if(MERIVOL_OBJDUMP)
  add_test(NAME WindowsBuild.ProgramImportsSystemLibrariesOnly
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MERIVOL_OBJDUMP} -DPROGRAM=$<TARGET_FILE:merivol>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/win32/check_imports.cmake)
  add_test(NAME WindowsBuild.RecoverImportsSystemLibrariesOnly
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MERIVOL_OBJDUMP}
                   -DPROGRAM=$<TARGET_FILE:merivol-recover>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/win32/check_imports.cmake)
endif()
