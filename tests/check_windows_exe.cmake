# Checks that a Windows build of person_demo is a console program of the expected word size whose
# imports are all DLLs that come with Windows, so it runs from a plain console with nothing
# installed beside it.
#   cmake -DPROGRAM=<person_demo.exe> -DOBJDUMP=<objdump> -DFORMAT=pei-i386|pei-x86-64
#         -P check_windows_exe.cmake

foreach(var PROGRAM OBJDUMP FORMAT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_windows_exe.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${status}")
endif()

string(REGEX MATCH "file format [^\n]*" format "${headers}")
if(NOT format STREQUAL "file format ${FORMAT}")
    message(FATAL_ERROR "not a ${FORMAT} Windows executable: ${format}")
endif()
string(REGEX MATCH "\nSubsystem[^\n]*" subsystem "${headers}")
if(NOT subsystem MATCHES "\\(Windows CUI\\)$")
    message(FATAL_ERROR "not a console program:${subsystem}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "no imported DLLs found in ${PROGRAM}")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|ntdll|user32|advapi32|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
        message(FATAL_ERROR "needs ${dll}, which does not come with Windows")
    endif()
endforeach()
