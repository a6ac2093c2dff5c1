# The DOS build (cmake/i386-dos.cmake), from the layers of CMakeLists.txt: MERIVOL.COM, the DOS
# programs of its tests, the check that it runs on an 80386, and merivol-<version>-dos.zip.
enable_language(ASM)

# The headers the DOS build takes in place of those of src/ (src/dos/include/).
target_include_directories(merivol_errors BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/src/dos/include)

# The start of every DOS program: the start checks and the refusal texts they write.
add_library(merivol_dos_start OBJECT ${PROJECT_SOURCE_DIR}/src/dos/start.S
                                     ${PROJECT_SOURCE_DIR}/src/process/start_checks-dos.cpp)
target_include_directories(merivol_dos_start PRIVATE ${PROJECT_SOURCE_DIR}/src)

set(MERIVOL_DOS_LINK_SCRIPT ${PROJECT_SOURCE_DIR}/src/dos/com.ld)

# merivol_dos_program(TARGET FILE SOURCES... LIBRARIES...): the .COM named FILE in the build
# directory, linked at offset 0x100 by src/dos/com.ld as an ELF program (TARGET.elf, with a
# map of where each part lies), then its loaded bytes alone.
function(merivol_dos_program target file)
  cmake_parse_arguments(PARSE_ARGV 2 PROGRAM "" "" "SOURCES;LIBRARIES")
  add_executable(${target} ${PROGRAM_SOURCES} $<TARGET_OBJECTS:merivol_dos_start>)
  target_link_libraries(${target} PRIVATE ${PROGRAM_LIBRARIES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINK_DEPENDS ${MERIVOL_DOS_LINK_SCRIPT})
  # One segment is readable, writable and executable at once: real mode knows no other.
  target_link_options(${target} PRIVATE -nostdlib -static -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none
                      -Wl,-T,${MERIVOL_DOS_LINK_SCRIPT} -Wl,-Map,$<TARGET_FILE:${target}>.map)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${CMAKE_BINARY_DIR}/${file}
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${file}
    VERBATIM)
endfunction()

merivol_dos_program(merivol MERIVOL.COM
  SOURCES ${PROJECT_SOURCE_DIR}/src/process/main-dos.cpp
  LIBRARIES merivol_process)

if(MERIVOL_BUILD_TESTS)
  enable_testing()
  include(${PROJECT_SOURCE_DIR}/tests/dos/programs.cmake)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/packaging-dos.cmake)
