# Packaging the DOS build: `cpack -G ZIP` in build-dos makes merivol-<version>-dos.zip, one
# folder MERIVOL holding MERIVOL.COM, README.TXT (packaging/dos/README.TXT), DOS.TXT
# (docs/dos.md) and LICENSE.TXT (LICENSE). The texts are in code
# page 437 with CR LF lines and every name is 8.3, so that a DOS unzip program, TYPE and EDIT
# take them as they are. merivol-recover is not built for DOS (DOS.TXT says how REN puts names
# right instead).
set(MERIVOL_DOS_PACKAGE_TEXTS
  README.TXT ${PROJECT_SOURCE_DIR}/packaging/dos/README.TXT
  DOS.TXT ${PROJECT_SOURCE_DIR}/docs/dos.md
  LICENSE.TXT ${PROJECT_SOURCE_DIR}/LICENSE)

set(MERIVOL_DOS_TEXT_FILES "")
while(MERIVOL_DOS_PACKAGE_TEXTS)
  list(POP_FRONT MERIVOL_DOS_PACKAGE_TEXTS name source)
  set(text ${CMAKE_BINARY_DIR}/package-texts/${name})
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTEXT=${text}
            -P ${PROJECT_SOURCE_DIR}/cmake/dos-text.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/dos-text.cmake
    COMMENT "Writing ${name} in code page 437"
    VERBATIM)
  list(APPEND MERIVOL_DOS_TEXT_FILES ${text})
endwhile()
add_custom_target(merivol_dos_texts ALL DEPENDS ${MERIVOL_DOS_TEXT_FILES})

install(FILES ${CMAKE_BINARY_DIR}/MERIVOL.COM ${MERIVOL_DOS_TEXT_FILES} DESTINATION MERIVOL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME merivol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME merivol-${PROJECT_VERSION}-dos)
# The folder is MERIVOL, a name DOS can hold, not the zip's own name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
