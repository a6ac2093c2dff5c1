# The DOS programs of the tests, built with MERIVOL.COM and run beside it under DOSBox by the
# Linux build's tests/dos/ (build/tests/merivol_dos_tests), and the checks of the DOS build
# itself that ctest runs here.
merivol_dos_program(dos_screen_dump SCRDUMP.COM
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs/screen_dump.cpp LIBRARIES merivol_errors)
merivol_dos_program(dos_press_break BREAKTSR.COM
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs/press_break.cpp LIBRARIES merivol_errors)
merivol_dos_program(dos_set_mode SETMODE.COM
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs/set_mode.cpp LIBRARIES merivol_errors)

# The program runs on an 80386 without a coprocessor, as its start check promises: -march=i386
# and -mno-80387 say so to the compiler, and this reads what it made.
add_test(NAME DosBuild.ProgramRunsOnAn80386
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:merivol>
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_80386.cmake)
