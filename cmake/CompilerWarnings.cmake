# Warnings for the project's own targets, in the flags of whichever compiler builds them.
# Warnings are errors where the option says so, or, for a new build tree, where the environment
# variable of the same name is ON: CI sets it once for every tree it builds, presets included.
include(OptionFromEnvironment)
person_option_from_environment(PERSON_WARNINGS_AS_ERRORS "Treat compiler warnings as errors")

function(person_enable_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${PERSON_WARNINGS_AS_ERRORS}>:/WX>)
        # MSVC calls strcpy and strerror deprecated; the code uses them within their bounds.
        target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                                                 $<$<BOOL:${PERSON_WARNINGS_AS_ERRORS}>:-Werror>)
    endif()
endfunction()
