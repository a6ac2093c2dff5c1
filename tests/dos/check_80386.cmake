# Fails when PROGRAM (the ELF file of a DOS program, before objcopy) holds an instruction that
# an 80386 without a maths coprocessor does not have: those of the 80486 and later, of the
# x87, MMX and SSE. The code is 16-bit code with 32-bit operands, as objdump's i8086 reading
# shows it.
#   cmake -DOBJDUMP=objdump -DPROGRAM=merivol.elf -P tests/dos/check_80386.cmake
execute_process(COMMAND ${OBJDUMP} -d -M i8086 ${PROGRAM} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(found "")
foreach(line IN LISTS lines)
  # "     1a2:\t66 0f c8 \tbswap  %eax": the third field is the instruction.
  if(NOT line MATCHES "^ *[0-9a-f]+:\t[^\t]*\t([a-z0-9]+)(.*)$")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  set(mnemonic ${CMAKE_MATCH_1})
  set(operands "${CMAKE_MATCH_2}")
  if(mnemonic MATCHES "^(bswap|cmpxchg|xadd|invd|wbinvd|invlpg|cpuid|rdtsc|rdmsr|wrmsr|rdpmc|rsm|sysenter|sysexit|ud2|cmov|f|emms)"
     OR operands MATCHES "%x?mm")
    list(APPEND found "${line}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} holds no instruction that objdump reads")
endif()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${PROGRAM} holds instructions an 80386 does not have:\n${found}")
endif()
message(STATUS "${PROGRAM}: ${count} instructions, all of the 80386")
