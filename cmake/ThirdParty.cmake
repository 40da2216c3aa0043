# GoogleTest from Debian's sources, built with whichever toolchain is active.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL
    SYSTEM)
foreach(_gt gtest gtest_main gmock gmock_main)
    # Built like the unit tests that use it (tests/CMakeLists.txt says why).
    target_compile_options(${_gt} PRIVATE -Og -g1)
    if(WIN32)
        target_link_options(${_gt} INTERFACE -static -static-libgcc -static-libstdc++)
    endif()
endforeach()

# nlohmann/json (header-only, Debian's nlohmann-json3-dev). The cross build gets a folder that
# holds only this library, so that no other host header leaks into a Windows compile.
set(_json_include ${CMAKE_BINARY_DIR}/third_party/json/include)
if(NOT EXISTS ${_json_include}/nlohmann)
    file(MAKE_DIRECTORY ${_json_include})
    file(CREATE_LINK /usr/include/nlohmann ${_json_include}/nlohmann SYMBOLIC)
endif()
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json is missing: install Debian's nlohmann-json3-dev")
endif()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${_json_include})
target_compile_definitions(nlohmann_json INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0)
