# cmake -DGROFF=groff -DPAGE=man/merivol.1 -DTEXT=merivol.txt -P manual-as-text.cmake
# Formats the manual page as plain ASCII text, with the CR LF line ends that every Windows
# editor and `type` show as lines: no bold or underline by overstriking or escapes, no UTF-8
# typography (quotes, dashes, arrows), which a console in code page 437 shows as other
# characters, and no words hyphenated at the end of a line, so that a search finds them.
execute_process(
  COMMAND ${GROFF} -man -Tascii -rHY=0 -P-c -P-b -P-u ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR warnings)
  message(FATAL_ERROR "groff could not format ${PAGE}: ${warnings}")
endif()
# The one glyph that -Tascii still makes by overstriking: the bullet, "+" over "o".
string(ASCII 8 backspace)
string(REPLACE "+${backspace}o" "*" text "${text}")
if(text MATCHES "${backspace}")
  message(FATAL_ERROR "${PAGE} as text still overstrikes a character")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
