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

# The files of the current folder matching `pattern`, less those named after LINUX_ONLY in the
# caller's arguments when the target system is not Linux (they use Linux's own interfaces) and
# those named after WINDOWS_ONLY when it is not Windows (the same jobs done with Windows' own).
function(mirtak_folder_sources out pattern)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINUX_ONLY;WINDOWS_ONLY")
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        foreach(name IN LISTS arg_LINUX_ONLY)
            list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
        endforeach()
    endif()
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
        foreach(name IN LISTS arg_WINDOWS_ONLY)
            list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
        endforeach()
    endif()
    set(${out} ${sources} PARENT_SCOPE)
    set(${out}_links ${arg_UNPARSED_ARGUMENTS} PARENT_SCOPE)
endfunction()

# One static library per layer folder, from every .cpp in it (an interface library while the folder
# holds headers only). Includes are written from src/: #include "core/machine.h".
# mirtak_layer(target [library...] [LINUX_ONLY file...] [WINDOWS_ONLY file...])
function(mirtak_layer target)
    mirtak_folder_sources(sources "*.cpp" ${ARGN})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${sources_links})
        mirtak_warnings(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${sources_links})
    endif()
endfunction()

# One test executable per tests/ folder, from every *_test.cpp in it. Test helpers are included
# from tests/: #include "support/temp_folder.h".
# mirtak_tests(target [library...] [LINUX_ONLY file...] [WINDOWS_ONLY file...])
function(mirtak_tests target)
    mirtak_folder_sources(sources "*_test.cpp" ${ARGN})
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${sources_links} GTest::gtest GTest::gmock
                                            GTest::gtest_main)
    mirtak_warnings(${target})
    # A cross build's tests run under the emulator, one test per executable, so that the emulator
    # is started once for each and never at build time.
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
