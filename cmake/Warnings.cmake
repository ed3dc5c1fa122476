# One place for the warning set, applied to every target of the project.
function(vh_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
    if(DEFINED ENV{CI} OR VH_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
