# An option whose default, for a new build tree, is the environment variable of the same name,
# else OFF (or the default given): CI sets such variables once for every tree it builds, presets
# included.
#   person_option_from_environment(<name> <description> [<default>])
function(person_option_from_environment name description)
    set(default OFF)
    if(ARGC GREATER 2)
        set(default "${ARGV2}")
    endif()
    if(DEFINED ENV{${name}})
        set(default "$ENV{${name}}")
    endif()
    option(${name} "${description}" ${default})
endfunction()
