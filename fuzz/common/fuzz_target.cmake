# One libFuzzer executable from the .cpp files of the calling folder and the reader sources it
# exercises, all compiled with the fuzzer's coverage and the sanitizers; the shared sinks of
# fuzz/common on the include path.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang++ (-DCMAKE_CXX_COMPILER=clang++)")
endif()

# AddressSanitizer slows the importer's targets several times over; a long campaign may run them
# with undefined behaviour checks alone and then replay the corpus it found under both.
set(MIRTAK_FUZZ_SANITIZERS "address,undefined" CACHE STRING
    "Sanitizers the fuzz targets are built with, besides the fuzzer itself")

function(mirtak_fuzz_target target)
    file(GLOB own CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(sources ${own})
    foreach(layer ${ARGN})
        file(GLOB layer_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.cpp)
        # The fuzzers run here, on Linux: a layer's Windows forms of its files stay out.
        list(FILTER layer_sources EXCLUDE REGEX "_windows\\.cpp$")
        list(APPEND sources ${layer_sources})
    endforeach()
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src
        ${PROJECT_SOURCE_DIR}/fuzz/common)
    if("import" IN_LIST ARGN)
        # The importer reads drawings through the system's DXF library and cuts copper with its
        # polygon clipping library, as it does in the program, with its bounds on work and output
        # made small enough for the fuzzer's timeout.
        target_include_directories(${target} SYSTEM PRIVATE ${DXFLIB_INCLUDE_DIR}
                                                            ${CLIPPER_INCLUDE_DIR})
        target_link_libraries(${target} PRIVATE ${DXFLIB_LIBRARY} ${CLIPPER_LIBRARY})
        target_compile_definitions(${target} PRIVATE MIRTAK_FUZZ_BOUNDS)
    endif()
    set(flags -fsanitize=fuzzer,${MIRTAK_FUZZ_SANITIZERS} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${flags} -Wall -Wextra -Wpedantic -Wshadow -Werror)
    target_link_options(${target} PRIVATE ${flags})
endfunction()
