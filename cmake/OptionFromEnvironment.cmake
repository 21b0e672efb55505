# An option whose default, for a new build tree, is the environment variable of the same name,
# else OFF: CI sets such variables once for every tree it builds, presets included.
function(person_option_from_environment name description)
    set(default OFF)
    if(DEFINED ENV{${name}})
        set(default "$ENV{${name}}")
    endif()
    option(${name} "${description}" ${default})
endfunction()
