# cmake -DSOURCE=docs/dos.md -DTEXT=DOS.TXT -P dos-text.cmake
# Writes a UTF-8 text in code page 437, the characters of a DOS display, with the CR LF line
# ends that TYPE and EDIT take. A character that code page does not have fails the build.
execute_process(
  COMMAND iconv -f UTF-8 -t CP437 ${SOURCE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE problem
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not go into code page 437: ${problem}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
