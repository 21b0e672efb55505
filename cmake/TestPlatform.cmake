# What the tests need to know about the target and the host, decided here so that
# tests/CMakeLists.txt is only the list of tests:
#   person_line_ends         how the target's C runtime ends a line of standard output
#   person_full_disk_reason  the reason a program gives when its output meets a full disk
#   person_exe_reader        the tool that reads a Windows executable's headers (Windows only)
#   person_emulator          CMAKE_CROSSCOMPILING_EMULATOR, escaped for one -D argument
#   person_can_run_programs  whether the target's programs can run here; where not,
#   person_cannot_run_why    says why, and what to install
#   person_gcc_style_compiler  the C++ compiler as a command line that takes GCC's options, with
#                            the SDK where CMake has one; empty for MSVC-style compilers
#   person_gcc_style_c_compiler  the same for the C compiler, where C is enabled
#   STDBUF_EXECUTABLE        stdbuf, which unbuffers a native Unix program's output
#   person_wine_path         WINEPATH for a MinGW program that needs its runtime DLLs, escaped
#                            for the ENVIRONMENT test property

# Windows' C runtime writes each "\n" of standard output as CRLF (text mode), and it writes out
# each printf at once, so on a full disk the writes fail and the final flush has nothing left to
# fail on: no reason is known then. glibc holds the output until the final flush, which fails
# with the reason.
if(WIN32)
    set(person_line_ends CRLF)
    set(person_full_disk_reason "write error")
else()
    set(person_line_ends LF)
    set(person_full_disk_reason "No space left on device")
endif()

# A Windows executable is read with MinGW's objdump, or with MSVC's dumpbin, which Visual Studio
# puts beside cl.exe and link.exe for each host and target. Where the build promises a machine
# type, the check may not go missing.
set(person_exe_reader "")
if(MINGW AND CMAKE_OBJDUMP)
    set(person_exe_reader ${CMAKE_OBJDUMP})
elseif(MSVC)
    get_filename_component(compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
    get_filename_component(linker_dir "${CMAKE_LINKER}" DIRECTORY)
    find_program(PERSON_DUMPBIN dumpbin HINTS ${compiler_dir} ${linker_dir})
    if(PERSON_DUMPBIN)
        set(person_exe_reader ${PERSON_DUMPBIN})
    endif()
endif()
if(WIN32 AND NOT person_exe_reader AND PERSON_EXPECTED_MACHINE)
    message(FATAL_ERROR "No tool to read the Windows executable was found (dumpbin beside "
                        "${CMAKE_CXX_COMPILER}, or objdump), so the test that it is a "
                        "${PERSON_EXPECTED_MACHINE} console program could not run. Point "
                        "-DPERSON_DUMPBIN=<path of dumpbin.exe> at one.")
endif()

string(REPLACE ";" "$<SEMICOLON>" person_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(person_cannot_run_why "no way to run ${CMAKE_SYSTEM_NAME} programs was found (Debian: "
                              "apt-get install wine for Windows, qemu-user for other Linux "
                              "machines)")
    string(JOIN "" person_cannot_run_why ${person_cannot_run_why})
    message(WARNING "The programs build, but the tests that run them say SKIPPED: "
                    "${person_cannot_run_why}.")
    set(person_can_run_programs OFF)
else()
    set(person_can_run_programs ON)
endif()

function(person_gcc_style language out)
    set(command "")
    if(CMAKE_${language}_COMPILER_ID STREQUAL "GNU" OR (CMAKE_${language}_COMPILER_ID MATCHES
       "Clang$" AND NOT CMAKE_${language}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC"))
        set(command ${CMAKE_${language}_COMPILER})
        # CMake before 4.0 runs Xcode's own compiler on macOS, which finds the SDK only when
        # told.
        if(CMAKE_OSX_SYSROOT)
            list(APPEND command -isysroot ${CMAKE_OSX_SYSROOT})
        endif()
    endif()
    set(${out} ${command} PARENT_SCOPE)
endfunction()
person_gcc_style(CXX person_gcc_style_compiler)
person_gcc_style(C person_gcc_style_c_compiler)

find_program(STDBUF_EXECUTABLE stdbuf)

# A program compiled without -static (the README's one-line compile) needs MinGW's runtime DLLs.
# MSYS2's shell has them on PATH; under wine, WINEPATH names their folders.
set(person_wine_path "")
if(MINGW AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    set(runtime_dirs)
    foreach(dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(IS_ABSOLUTE "${dll_path}")
            get_filename_component(dll_dir "${dll_path}" DIRECTORY)
            list(APPEND runtime_dirs "${dll_dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES runtime_dirs)
    string(JOIN "\\;" person_wine_path ${runtime_dirs})
endif()
