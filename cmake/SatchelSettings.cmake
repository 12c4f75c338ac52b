# One place for the compile settings that every target of the project shares.
add_library(satchel_settings INTERFACE)
target_compile_features(satchel_settings INTERFACE cxx_std_20)
target_compile_definitions(satchel_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS)
target_compile_options(satchel_settings INTERFACE -Wall -Wextra)

option(SATCHEL_WERROR "Treat warnings as errors" OFF)
if(SATCHEL_WERROR)
    target_compile_options(satchel_settings INTERFACE -Werror)
endif()

set(SATCHEL_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address;undefined, or thread")
if(SATCHEL_SANITIZE)
    list(JOIN SATCHEL_SANITIZE "," _satchel_san)
    target_compile_options(satchel_settings INTERFACE -fsanitize=${_satchel_san} -fno-omit-frame-pointer)
    target_link_options(satchel_settings INTERFACE -fsanitize=${_satchel_san})
    # Undefined behaviour stops the program, so that a report fails its test even where
    # nobody reads the output.
    if("undefined" IN_LIST SATCHEL_SANITIZE)
        target_compile_options(satchel_settings INTERFACE -fno-sanitize-recover=undefined)
    endif()
endif()
