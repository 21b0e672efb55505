# Reads the member declarations of struct person from src/person.h, so that
# tools/record_facts.cpp can measure the record and the layout exercise's variants of it without
# a copy written by hand. C++17 has no reflection: this reads one declaration a line,
#   TYPE NAME;  or  TYPE NAME[COUNT];  (a trailing // comment allowed)
# and refuses anything else, naming the line.
#   person_record_members(<header> <output header> <starting record>)
# writes into <output header> X-macros of the members, each X(TYPE, NAME, EXTENT) with EXTENT
# "[COUNT]" or empty: PERSON_MEMBERS (as declared), PERSON_MEMBERS_NAME_FIRST (name moved
# first), PERSON_MEMBERS_TO_NAME and PERSON_MEMBERS_AFTER_NAME (those up to and with name, and
# those after it, where the exercise adds a field), and PERSON_MEMBER_NAMES, the names as a
# string. <starting record> is src/main.cpp's
# initialiser of its record (boy), which must give every member a value.
function(person_record_members header output starting_record)
    file(STRINGS ${header} lines)
    set(in_record FALSE)
    set(number 0)
    set(members "")
    set(names "")
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT in_record)
            if(line MATCHES "^struct person {$")
                set(in_record TRUE)
            endif()
            continue()
        endif()
        if(line MATCHES "^};")
            set(in_record FALSE)
            break()
        endif()
        string(REGEX REPLACE "[ \t]*//.*$" "" declaration "${line}")
        if(declaration MATCHES "^[ \t]*$")
            continue()
        endif()
        set(identifier "[A-Za-z_][A-Za-z0-9_]*")
        if(NOT declaration MATCHES
           "^[ \t]*([A-Za-z_][A-Za-z0-9_:]*)[ \t]+(${identifier})(\\[[1-9][0-9]*\\])?;[ \t]*$")
            message(FATAL_ERROR "${header}:${number}: cannot read the member declaration "
                                "\"${line}\" of struct person: tools/record_facts.cpp needs one "
                                "\"TYPE NAME;\" or \"TYPE NAME[COUNT];\" a line")
        endif()
        list(APPEND members "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
        list(APPEND names ${CMAKE_MATCH_2})
    endforeach()
    if(in_record OR NOT members)
        message(FATAL_ERROR "${header}: found no \"struct person {\" ... \"};\" with members")
    endif()
    if(NOT "name" IN_LIST names)
        message(FATAL_ERROR "${header}: struct person has no member name, which the layout "
                            "exercise moves first")
    endif()

    # The starting record gives each member a value (commas inside quotes aside).
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*'" "s" values
                         "${starting_record}")
    string(REGEX MATCHALL "," commas "${values}")
    list(LENGTH commas value_count)
    math(EXPR value_count "${value_count} + 1")
    list(LENGTH names member_count)
    if(NOT value_count EQUAL member_count)
        string(JOIN ", " listed ${names})
        message(FATAL_ERROR "src/main.cpp starts its record as ${starting_record}: "
                            "${value_count} values for the ${member_count} members of struct "
                            "person in "
                            "${header} (${listed}); give each member a value there (and in the "
                            "other programs that start a record so)")
    endif()

    set(declared "")
    set(first "")
    set(rest "")
    set(to_name "")
    set(after_name "")
    foreach(member IN LISTS members)
        string(REPLACE "|" ";" parts "${member}")
        list(GET parts 0 type)
        list(GET parts 1 name)
        list(LENGTH parts count)
        set(extent "")
        if(count EQUAL 3)
            list(GET parts 2 extent)
        endif()
        set(entry " \\\n    X(${type}, ${name}, ${extent})")
        string(APPEND declared "${entry}")
        if(name STREQUAL "name")
            set(first "${entry}")
        else()
            string(APPEND rest "${entry}")
        endif()
        if(first STREQUAL "" OR name STREQUAL "name")
            string(APPEND to_name "${entry}")
        else()
            string(APPEND after_name "${entry}")
        endif()
    endforeach()
    string(JOIN " " name_list ${names})
    file(CONFIGURE OUTPUT ${output} @ONLY CONTENT "// From struct person in src/person.h.
#define PERSON_MEMBERS(X)${declared}
#define PERSON_MEMBERS_NAME_FIRST(X)${first}${rest}
#define PERSON_MEMBERS_TO_NAME(X)${to_name}
#define PERSON_MEMBERS_AFTER_NAME(X)${after_name}
#define PERSON_MEMBER_NAMES \"${name_list}\"
")
    if(CMAKE_PROJECT_NAME)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    endif()
endfunction()
