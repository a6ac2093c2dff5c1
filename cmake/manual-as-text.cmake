# cmake -DGROFF=groff -DPAGE=man/merivol.1 -DTEXT=merivol.txt -P manual-as-text.cmake
# Formats the manual page as plain text (no bold or underline by overstriking or escapes),
# UTF-8, with the CR LF line ends that every Windows editor and `type` show as lines.
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR warnings)
  message(FATAL_ERROR "groff could not format ${PAGE}: ${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
