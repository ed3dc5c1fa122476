include(GoogleTest)

# Registers one test executable: every source it names, linked with GoogleTest and the given libraries.
# Cases are discovered when ctest runs so a test binary that crashes on listing shows up as a failure.
function(vh_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE VH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VH_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                               VH_VERSION="${PROJECT_VERSION}")
    vh_set_warnings(${name})
    vh_batch_sources(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES ENVIRONMENT "VH_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
endfunction()
