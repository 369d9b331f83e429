# Our own targets build with the warnings on, as errors when MIRTAK_WERROR is set. GCC 12 at -O3
# reports overlapping copies inside std::string's own operator+ that cannot happen (a known false
# -Wrestrict of that release), so that one check is left to other compilers.
function(mirtak_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(MIRTAK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# One static library per layer folder, from every .cpp in it (an interface library while the folder
# holds headers only). Includes are written from src/: #include "core/machine.h".
function(mirtak_layer target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARGN})
        mirtak_warnings(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARGN})
    endif()
endfunction()

# One test executable per tests/ folder, from every *_test.cpp in it. Test helpers are included
# from tests/: #include "support/temp_folder.h".
function(mirtak_tests target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    mirtak_warnings(${target})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()
