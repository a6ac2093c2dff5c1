# Packaging the Windows build: `cpack -G ZIP` in the build tree makes
# merivol-<version>-win64.zip, one folder holding merivol.exe, the README and the manual page
# as text (merivol.txt). The program is linked static and needs nothing else beside it.

install(TARGETS merivol RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

# The manual page as plain UTF-8 text with CR LF line ends, made with groff.
find_program(MERIVOL_GROFF groff)
if(MERIVOL_GROFF)
  set(MERIVOL_MANUAL_TEXT ${PROJECT_BINARY_DIR}/merivol.txt)
  add_custom_command(
    OUTPUT ${MERIVOL_MANUAL_TEXT}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${MERIVOL_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/man/merivol.1
            -DTEXT=${MERIVOL_MANUAL_TEXT} -P ${PROJECT_SOURCE_DIR}/cmake/manual-as-text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/man/merivol.1 ${PROJECT_SOURCE_DIR}/cmake/manual-as-text.cmake
    COMMENT "Writing the manual page as text"
    VERBATIM)
  add_custom_target(merivol_manual_text ALL DEPENDS ${MERIVOL_MANUAL_TEXT})
  install(FILES ${MERIVOL_MANUAL_TEXT} DESTINATION .)
else()
  message(STATUS "groff not found: the Windows package holds the manual page's source instead")
  install(FILES ${PROJECT_SOURCE_DIR}/man/merivol.1 DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME merivol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME merivol-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
