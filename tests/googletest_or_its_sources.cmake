# GoogleTest for the Windows build and the ARM cross-builds: as installed for the target
# (MSYS2's package on Windows), or else built here from its sources with this build's compiler
# (Debian's googletest package puts them in /usr/src/googletest). MERIVOL_GOOGLETEST_FOUND says
# whether there is one.
find_package(GTest QUIET)
set(MERIVOL_GOOGLETEST_FOUND ${GTest_FOUND})
if(NOT GTest_FOUND)
  set(MERIVOL_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH
      "GoogleTest's sources, built with the cross compiler when none is installed for the target")
  if(EXISTS ${MERIVOL_GOOGLETEST_SOURCES}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${MERIVOL_GOOGLETEST_SOURCES} googletest EXCLUDE_FROM_ALL)
    # Its own code, not ours: gcc 12 for ARM warns of a false overlap in gtest.cc, and for
    # armhf notes an ABI change of gcc 7.1 (-Wno-psabi). Unoptimised, its one large file
    # compiles in a third of the time (6 s instead of 17), and the tests spend next to nothing
    # in it.
    target_compile_options(gtest PRIVATE -w -Wno-psabi -O0)
    set(MERIVOL_GOOGLETEST_FOUND ON)
  else()
    message(STATUS "Tests not built: no GoogleTest for the target and no sources in "
                   "${MERIVOL_GOOGLETEST_SOURCES} (Debian package googletest)")
  endif()
endif()
