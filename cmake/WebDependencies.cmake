# The browser build's libraries, built for WebAssembly by scripts/web-deps into one prefix. The targets
# carry the same names as the desktop ones so the rest of the build does not know which it links.
set(VH_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Where scripts/web-deps installed")
if(NOT EXISTS "${VH_WEB_PREFIX}/lib/libsqlite3.a")
    message(FATAL_ERROR "No WebAssembly libraries in ${VH_WEB_PREFIX}: run scripts/web-deps first")
endif()
find_package(Threads REQUIRED)

function(vh_web_library name)
    cmake_parse_arguments(ARG "" "" "LIBS;DEFINES;OPTIONS" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${VH_WEB_PREFIX}/include")
    if(ARG_LIBS)
        list(TRANSFORM ARG_LIBS PREPEND "${VH_WEB_PREFIX}/lib/")
        set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${ARG_LIBS})
    endif()
    if(ARG_DEFINES)
        set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${ARG_DEFINES})
    endif()
    if(ARG_OPTIONS)
        set_property(TARGET ${name} PROPERTY INTERFACE_LINK_OPTIONS ${ARG_OPTIONS})
    endif()
endfunction()

vh_web_library(SQLite::SQLite3 LIBS libsqlite3.a)
vh_web_library(nlohmann_json::nlohmann_json)
# Header-only logging: no compiled spdlog or fmt for this target.
vh_web_library(spdlog::spdlog DEFINES SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
vh_web_library(vh_bullet_web LIBS libBulletCollision.a libLinearMath.a)
set_property(TARGET vh_bullet_web APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${VH_WEB_PREFIX}/include/bullet")
add_library(vh::bullet ALIAS vh_bullet_web)
vh_web_library(SDL2::SDL2 LIBS libSDL2.a)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${VH_WEB_PREFIX}/include/SDL2")
vh_web_library(PkgConfig::SDL2_MIXER LIBS libSDL2_mixer.a)
vh_web_library(Freetype::Freetype LIBS libfreetype.a)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${VH_WEB_PREFIX}/include/freetype2")
# WebGL 2 needs no loader: the GL entry points come from the browser.
vh_web_library(PkgConfig::EPOXY OPTIONS -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Content parsing throws (a thrown error must not abort the page), and routines that hand control straight to
# another routine need tail calls. Only those: clang 14 also turns ordinary calls that pass a struct by value
# into tail calls, and the callee then reads the copy from a stack frame that is already gone (every ray cast
# missed). -fno-optimize-sibling-calls keeps the routines' required transfers and drops the rest.
# The shim in platform/Coroutine.h uses the experimental header on purpose; clang 14 also crashes splitting
# some routines at -O2 and above, so the page is built for size (-Os), which it wants anyway.
add_compile_options(-fexceptions -mtail-call -fno-optimize-sibling-calls -Wno-deprecated-experimental-coroutine)
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
add_link_options(-fexceptions -mtail-call)
