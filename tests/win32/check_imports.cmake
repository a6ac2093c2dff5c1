cmake_minimum_required(VERSION 3.20)
# Fails unless PROGRAM imports only libraries that every Windows system has: linked static,
# it needs no libstdc++, libgcc or winpthread library beside it. USER32 and GDI32 are left
# out on purpose: a console program that loads them no longer gets the console's logoff and
# shutdown events, which it holds until the rename chain is done.
set(system_dlls KERNEL32.dll msvcrt.dll ucrtbase.dll ntdll.dll ADVAPI32.dll)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} imports no library at all: not a Windows program?")
endif()
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  # The C library of MSYS2's UCRT toolchain comes as the system's api-ms-win-crt-* sets.
  if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-crt-")
    message(FATAL_ERROR "${PROGRAM} imports ${dll}, which is not a system library")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
