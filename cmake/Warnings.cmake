# One place for the warning set, applied to every target of the project. CI builds with -Werror.
function(vh_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wshadow=local)
        # In a unity build each source is an included file, so a class private to its source that holds a
        # type of that source's unnamed namespace reads as a header fault; built apart it is none.
        if(CMAKE_UNITY_BUILD)
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
    if(DEFINED ENV{CI} OR VH_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
