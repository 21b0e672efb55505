# AddressSanitizer and UndefinedBehaviorSanitizer for everything built here. Any finding ends
# the program with a failing status, so a test that meets one fails.
option(PERSON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(PERSON_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "PERSON_SANITIZE needs GCC or Clang")
    endif()
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_compile_options(${sanitizer_flags})
    add_link_options(${sanitizer_flags})
endif()
