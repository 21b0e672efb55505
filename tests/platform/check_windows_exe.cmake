# Checks that a Windows program is a console program, of the promised machine type where one is
# given, whose imports are all DLLs that come with Windows, so that it runs from a plain console
# with nothing installed beside it. Reads the headers with MinGW's objdump or MSVC's dumpbin.
#   cmake -DPROGRAM=<program.exe> -DTOOL=<objdump or dumpbin> [-DMACHINE=x86]
#         -P check_windows_exe.cmake

cmake_minimum_required(VERSION 3.21)

foreach(var PROGRAM TOOL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_windows_exe.cmake needs -D${var}=...")
    endif()
endforeach()

# Each tool's report, reduced to the machine type, the subsystem and the imported DLLs.
get_filename_component(tool_name ${TOOL} NAME_WE)
string(TOLOWER "${tool_name}" tool_name)
if(tool_name STREQUAL "dumpbin")
    execute_process(COMMAND ${TOOL} /nologo /headers /dependents ${PROGRAM}
                    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    string(REPLACE "\r" "" headers "${headers}")
    string(REGEX MATCH " machine \\(([^)\n]+)\\)" _ "${headers}")
    set(machine "${CMAKE_MATCH_1}")
    string(REGEX MATCH " subsystem \\(([^)\n]+)\\)" _ "${headers}")
    set(subsystem "${CMAKE_MATCH_1}")
    # The names stand indented, one a line, between this heading and the next blank line.
    string(REGEX MATCH "Image has the following dependencies:\n\n(( +[^ \n]+\n)+)" _
           "${headers}")
    string(REGEX MATCHALL "[^ \n]+" dlls "${CMAKE_MATCH_1}")
else()
    execute_process(COMMAND ${TOOL} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    string(REGEX MATCH "file format ([^\n]*)" _ "${headers}")
    set(machine_of_pei-i386 x86)
    set(machine_of_pei-x86-64 x64)
    set(machine "${machine_of_${CMAKE_MATCH_1}}")
    string(REGEX MATCH "\nSubsystem[^\n]*\\(([^)\n]+)\\)" _ "${headers}")
    set(subsystem "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    string(REPLACE "DLL Name: " "" dlls "${imports}")
endif()
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${TOOL} could not read ${PROGRAM}: ${status}\n${headers}")
endif()

if(MACHINE AND NOT machine STREQUAL MACHINE)
    message(FATAL_ERROR "${PROGRAM} is not built for ${MACHINE}: ${TOOL} reads machine "
                        "'${machine}'\n${headers}")
endif()
if(NOT subsystem STREQUAL "Windows CUI")
    message(FATAL_ERROR "${PROGRAM} is not a console program: subsystem '${subsystem}'")
endif()
if(NOT dlls)
    message(FATAL_ERROR "no imported DLLs found in ${PROGRAM}\n${headers}")
endif()
foreach(dll IN LISTS dlls)
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|ntdll|user32|advapi32|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
        message(FATAL_ERROR "${PROGRAM} needs ${dll}, which does not come with Windows")
    endif()
endforeach()
