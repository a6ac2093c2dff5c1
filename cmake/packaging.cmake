# Installing and packaging merivol: the programs (merivol and merivol-recover) and the script
# for scripts and timers (merivol-checked) in bin, their manual pages in share/man/man1
# (compressed as Debian wants it), and a .deb built by CPack.

include(GNUInstallDirs)

install(TARGETS merivol merivol-recover RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A shell script, the same on every processor; it finds merivol and merivol-recover on PATH.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/timers/merivol-checked
        DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, gzip -9n (no name or time stamp inside, so the package is reproducible).
find_program(MERIVOL_GZIP gzip)
foreach(MERIVOL_PAGE IN ITEMS merivol merivol-recover merivol-checked)
  set(MERIVOL_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/${MERIVOL_PAGE}.1)
  if(MERIVOL_GZIP)
    set(MERIVOL_MAN_DIR ${PROJECT_BINARY_DIR}/man)
    set(MERIVOL_INSTALLED_MAN_PAGE ${MERIVOL_MAN_DIR}/${MERIVOL_PAGE}.1.gz)
    add_custom_command(
      OUTPUT ${MERIVOL_INSTALLED_MAN_PAGE}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${MERIVOL_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${MERIVOL_MAN_PAGE} ${MERIVOL_MAN_DIR}/${MERIVOL_PAGE}.1
      COMMAND ${MERIVOL_GZIP} -9nf ${MERIVOL_MAN_DIR}/${MERIVOL_PAGE}.1
      DEPENDS ${MERIVOL_MAN_PAGE}
      COMMENT "Compressing the manual page ${MERIVOL_PAGE}.1"
      VERBATIM)
    add_custom_target(${MERIVOL_PAGE}_man_page ALL DEPENDS ${MERIVOL_INSTALLED_MAN_PAGE})
  else()
    set(MERIVOL_INSTALLED_MAN_PAGE ${MERIVOL_MAN_PAGE})
  endif()
  install(FILES ${MERIVOL_INSTALLED_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# Stripping, when asked for (cmake --install --strip, and the package): also the compilers'
# version strings (.comment) and the .note section, which a Debian package does not carry.
find_program(MERIVOL_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
if(MERIVOL_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program merivol merivol-recover)
        execute_process(COMMAND \"${MERIVOL_OBJCOPY}\" --remove-section=.comment
          --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

# The copyright file (machine-readable), the licence and the notices of the libraries linked
# into the programs, and the changelog, compressed as the manual page is, in share/doc/merivol.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(MERIVOL_GZIP)
  set(MERIVOL_INSTALLED_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(
    OUTPUT ${MERIVOL_INSTALLED_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
      ${PROJECT_BINARY_DIR}/doc/changelog
    COMMAND ${MERIVOL_GZIP} -9nf ${PROJECT_BINARY_DIR}/doc/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(merivol_changelog ALL DEPENDS ${MERIVOL_INSTALLED_CHANGELOG})
  install(FILES ${MERIVOL_INSTALLED_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME merivol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(MERIVOL_PACKAGE_MAINTAINER
    "merivol maintainers <maintainers@users.noreply.c-seed-6d102fda.example>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT ${MERIVOL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MERIVOL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rotate the names of a list of files")
# CPack puts the summary on the first line and indents this text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "merivol rotates the names of 2 to 10 files that a configuration file lists:
every file takes the name of the file listed before it, and the first file
takes the name of the last one, so the contents cycle through a fixed set of
names. It renames through one temporary name and never replaces a file, shows
the outcome on a colour status screen, and reports a failure as an error code
and the step of the run that failed. merivol-recover finishes or undoes a
rotation that was cut short, and merivol-checked tells a script from the names
themselves whether a run rotated them.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package is for the processor the programs are built for. CPack asks dpkg, which names
# the build machine's; a cross-build names the board's, by its compiler's multiarch name.
if(CMAKE_CROSSCOMPILING)
  set(MERIVOL_DEBIAN_ARCHITECTURES aarch64-linux-gnu=arm64 arm-linux-gnueabihf=armhf)
  set(architecture "")
  foreach(pair IN LISTS MERIVOL_DEBIAN_ARCHITECTURES)
    if(pair MATCHES "^${CMAKE_LIBRARY_ARCHITECTURE}=(.+)$")
      set(architecture ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(architecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
  else()
    message(WARNING "No Debian architecture is known for ${CMAKE_LIBRARY_ARCHITECTURE}: the "
                    "package would be labelled as the build machine's (cmake/packaging.cmake)")
  endif()
  set(MERIVOL_PACKAGE_ARCHITECTURE "${architecture}" CACHE INTERNAL
      "The Debian architecture of the cross-built package (read by tests/arm/e2e.cmake)")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the package carries the lintian override (why the program is static: see the file).
configure_file(${PROJECT_SOURCE_DIR}/cmake/package-only-files.cmake.in
  ${PROJECT_BINARY_DIR}/package-only-files.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_BINARY_DIR}/package-only-files.cmake)
# A statically linked program depends on nothing; a dynamic one on the libraries
# dpkg-shlibdeps (package dpkg-dev) finds, or on the usual three when it is missing.
get_target_property(MERIVOL_LINK_OPTIONS merivol LINK_OPTIONS)
find_program(MERIVOL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MERIVOL_LINK_OPTIONS MATCHES "-static")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
elseif(MERIVOL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
include(CPack)
