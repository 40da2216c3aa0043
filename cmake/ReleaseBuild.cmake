# Shipping builds: small and fast (link-time optimisation, unused sections dropped, stripped)
# and reproducible (no build-machine paths, no link time stamp; the packages take their one
# time stamp from the commit).
option(FENDREL_RELEASE "Build the shipping artefacts: optimised, stripped, reproducible" OFF)
if(NOT FENDREL_RELEASE)
    return()
endif()

# MinGW-w64 GCC 12's link-time optimisation fails on this code (thunks of COM classes defined
# twice, then an internal compiler error), so the Windows build relies on section dropping.
if(NOT WIN32)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT _ipo_supported OUTPUT _ipo_output LANGUAGES CXX)
    if(NOT _ipo_supported)
        message(FATAL_ERROR "Release builds need link-time optimisation: ${_ipo_output}")
    endif()
    set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()

target_compile_options(fendrel_options INTERFACE
    -ffunction-sections -fdata-sections
    # Generated sources are named from the build folder (sources from the project root, by
    # the flags every build has).
    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/)
target_link_options(fendrel_options INTERFACE -Wl,--gc-sections -s)
if(WIN32)
    target_link_options(fendrel_options INTERFACE -Wl,--no-insert-timestamp)
    # The Windows program is built for size (its preset says -Os): it is glue between the system
    # and the browser, which does the heavy work. Nothing in it asks for run-time type
    # information, and without it this toolchain's C++23 library does not define type_info's
    # comparison both inline and in the library, which -Os would otherwise link twice.
    target_compile_options(fendrel_options INTERFACE -fno-rtti)
else()
    # The distribution's default hardening: checked string and memory calls where the sizes are
    # known, stack canaries in functions with arrays or addressed locals, and every symbol bound
    # at start so the relocations can be read-only.
    target_compile_options(fendrel_options INTERFACE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2
        -fstack-protector-strong)
    target_link_options(fendrel_options INTERFACE -Wl,-z,relro,-z,now)
endif()
