# Strict build for every target of the project (third-party code is built without these).
add_library(fendrel_options INTERFACE)
target_compile_options(fendrel_options INTERFACE
    -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wimplicit-fallthrough)
target_compile_features(fendrel_options INTERFACE cxx_std_23)

if(WIN32)
    # Unicode Win32 API, no min/max macros, Windows 10 declarations (older systems are probed
    # at run time).
    target_compile_definitions(fendrel_options INTERFACE
        UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
    # An executable must import Windows system DLLs only: the C++, GCC and thread runtimes
    # are linked in.
    target_link_options(fendrel_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()

if(FENDREL_SANITIZE AND NOT WIN32)
    list(JOIN FENDREL_SANITIZE "," _sanitizers)
    target_compile_options(fendrel_options INTERFACE
        -fsanitize=${_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(fendrel_options INTERFACE -fsanitize=${_sanitizers})
    if("fuzzer-no-link" IN_LIST FENDREL_SANITIZE)
        # A copy named after its digest: a change to the list changes the command line, so the
        # build and the compiler cache see it.
        set(_ignorelist ${CMAKE_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
        file(SHA256 ${_ignorelist} _digest)
        string(SUBSTRING ${_digest} 0 12 _digest)
        configure_file(${_ignorelist} ${CMAKE_BINARY_DIR}/coverage_ignorelist-${_digest}.txt
            COPYONLY)
        target_compile_options(fendrel_options INTERFACE
            -fsanitize-coverage-ignorelist=${CMAKE_BINARY_DIR}/coverage_ignorelist-${_digest}.txt)
    endif()
endif()

# Paths to files on the build machine, as a program under test sees them. Wine maps the
# Linux root to drive Z:.
function(fendrel_runtime_path out path)
    if(CMAKE_CROSSCOMPILING AND WIN32)
        set(${out} "Z:${path}" PARENT_SCOPE)
    else()
        set(${out} "${path}" PARENT_SCOPE)
    endif()
endfunction()

# Paths compiled into programs (source locations in reports, debug records) name files relative
# to the project root, so nothing of the build machine's folders ends up in the executable.
target_compile_options(fendrel_options INTERFACE "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
# A compiler launcher may hand the compiler paths relative to the build folder instead (ccache
# with a base_dir does): that form is mapped too.
file(RELATIVE_PATH _source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/+$" "" _source_from_build "${_source_from_build}")
if(_source_from_build)
    target_compile_options(fendrel_options INTERFACE "-ffile-prefix-map=${_source_from_build}/=")
endif()
