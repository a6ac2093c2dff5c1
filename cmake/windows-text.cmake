# cmake -DSOURCE=README.md -DTEXT=zip/README.md -P windows-text.cmake
# Writes a text file of the source tree with the CR LF line ends that Notepad of older Windows
# and `type` need to show its lines; its bytes are otherwise unchanged.
file(READ ${SOURCE} text)
if(text MATCHES "\r")
  message(FATAL_ERROR "${SOURCE} already holds a carriage return")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
