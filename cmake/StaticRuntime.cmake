# The program must start on a plain Windows PC, which has neither the C++ runtime DLLs of MinGW
# nor those of Visual C++: link the runtimes into every executable. Include before any target.
if(MINGW)
    add_link_options(-static)
endif()
# MSVC: the static C runtime (/MT, /MTd in Debug). A -D on the command line still wins, for
# instance to match an installed GoogleTest built for the DLL runtime.
if(NOT DEFINED CMAKE_MSVC_RUNTIME_LIBRARY)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()
