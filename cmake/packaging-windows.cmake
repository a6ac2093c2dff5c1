# Packaging the Windows build: `cpack -G ZIP` in the build tree makes
# merivol-<version>-win64.zip, one folder holding merivol.exe and merivol-recover.exe, a quick
# start for Windows (QUICK-START.txt), the licence and the notices of the libraries linked into
# the programs (LICENSE.txt, THIRD-PARTY-NOTICES.txt), the documents (README.md,
# CONTRIBUTING.md, CHANGELOG.md and the pages and pictures of docs/, which the README links to,
# so that every link works in the unpacked folder too) and the manual pages as text
# (merivol.txt, merivol-recover.txt). Every text file has CR LF line ends. The programs are
# linked static and need nothing else beside them. merivol-checked, the script that tells a
# scripted run's end from the names, is a POSIX shell script and cmd could not tell the same
# ends (docs/scripts.md, "On Windows"), so the zip has none.

install(TARGETS merivol merivol-recover RUNTIME DESTINATION .)

# Each text file as SOURCE=NAME-IN-THE-ZIP, written with CR LF line ends.
set(MERIVOL_ZIP_TEXTS
    packaging/windows-quick-start.txt=QUICK-START.txt
    LICENSE=LICENSE.txt
    THIRD-PARTY-NOTICES=THIRD-PARTY-NOTICES.txt
    README.md=README.md
    CONTRIBUTING.md=CONTRIBUTING.md
    CHANGELOG.md=CHANGELOG.md)
file(GLOB MERIVOL_DOC_PAGES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(page IN LISTS MERIVOL_DOC_PAGES)
  list(APPEND MERIVOL_ZIP_TEXTS ${page}=${page})
endforeach()
set(MERIVOL_ZIP_DIR ${PROJECT_BINARY_DIR}/zip)
set(MERIVOL_ZIP_FILES "")
foreach(pair IN LISTS MERIVOL_ZIP_TEXTS)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(
    OUTPUT ${MERIVOL_ZIP_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/${source}
            -DTEXT=${MERIVOL_ZIP_DIR}/${name} -P ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
    COMMENT "Writing ${name} with CR LF line ends"
    VERBATIM)
  list(APPEND MERIVOL_ZIP_FILES ${MERIVOL_ZIP_DIR}/${name})
  get_filename_component(folder ${name} DIRECTORY)
  install(FILES ${MERIVOL_ZIP_DIR}/${name} DESTINATION ./${folder})
endforeach()
add_custom_target(merivol_zip_texts ALL DEPENDS ${MERIVOL_ZIP_FILES})
# The pictures go as they are.
file(GLOB MERIVOL_DOC_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.svg)
install(FILES ${MERIVOL_DOC_PICTURES} DESTINATION docs)

# The manual pages as plain ASCII text with CR LF line ends, made with groff.
find_program(MERIVOL_GROFF groff)
if(NOT MERIVOL_GROFF)
  message(STATUS "groff not found: the Windows package holds the manual pages' sources instead")
endif()
foreach(MERIVOL_PAGE IN ITEMS merivol merivol-recover)
  set(MERIVOL_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/${MERIVOL_PAGE}.1)
  if(MERIVOL_GROFF)
    set(MERIVOL_MANUAL_TEXT ${PROJECT_BINARY_DIR}/${MERIVOL_PAGE}.txt)
    add_custom_command(
      OUTPUT ${MERIVOL_MANUAL_TEXT}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${MERIVOL_GROFF} -DPAGE=${MERIVOL_MAN_PAGE}
              -DTEXT=${MERIVOL_MANUAL_TEXT} -P ${PROJECT_SOURCE_DIR}/cmake/manual-as-text.cmake
      DEPENDS ${MERIVOL_MAN_PAGE} ${PROJECT_SOURCE_DIR}/cmake/manual-as-text.cmake
      COMMENT "Writing the manual page ${MERIVOL_PAGE}.1 as text"
      VERBATIM)
    add_custom_target(${MERIVOL_PAGE}_manual_text ALL DEPENDS ${MERIVOL_MANUAL_TEXT})
    install(FILES ${MERIVOL_MANUAL_TEXT} DESTINATION .)
  else()
    install(FILES ${MERIVOL_MAN_PAGE} DESTINATION .)
  endif()
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME merivol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME merivol-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
