# Shared build helpers.

include(${CMAKE_CURRENT_LIST_DIR}/LibraryGraph.cmake)

# Warnings stop the test build (make test, CI); a player's build (make run, make bench) on whatever compiler
# the machine has only reports them.
option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)
set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Wmissing-declarations)
if(VELMORA_WERROR)
    list(APPEND VELMORA_WARNINGS -Werror)
endif()
# GCC 12 at -O3 reports false -Wrestrict overlaps inside std::string's own inlined code (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND VELMORA_WARNINGS -Wno-restrict)
    # At -O3 (the Release build of the benchmarks) it also reports impossible bounds and offsets
    # (-Wstringop-overflow, -Warray-bounds) inside std::string's inlined insert, replace and move when a
    # text is built as "literal" + string (GCC bugs 105651 and 105329); the debug and -O2 builds keep both
    # warnings.
    list(APPEND VELMORA_WARNINGS $<$<CONFIG:Release>:-Wno-stringop-overflow> $<$<CONFIG:Release>:-Wno-array-bounds>)
endif()

# Precompiled headers: the standard headers that nearly every source includes are parsed once per
# library (and the test headers once for all test programs, tests/CMakeLists.txt). ccache cannot cache
# compilations that use a precompiled header, so builds through ccache go without; a source must still
# include what it uses, as those builds check.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(velmora_pch_default OFF)
else()
    set(velmora_pch_default ON)
endif()
option(VELMORA_PCH "Precompile the common headers of each library and of the tests" ${velmora_pch_default})
set(VELMORA_LIBRARY_PCH <algorithm> <cstdint> <cstring> <memory> <string> <string_view> <vector>)

# Every program that links the library links its reset, "void reset()", with it (RESET of velmora_library,
# and the tools' libraries that tests link, which are made without it).
function(velmora_reset name reset)
    # The linker's name of "void ${reset}()".
    string(LENGTH "${reset}" reset_length)
    target_link_options(${name} INTERFACE "LINKER:--undefined=_Z${reset_length}${reset}v")
endfunction()

# Every library folder is one static library made of all its .cpp files.
# EXCLUDE names subfolders that are libraries of their own. FOLDERS makes one library of several
# subfolders, each keeping its sources. LOCAL keeps the library out of the list that every test program
# and fuzz target links (the launcher's Qt libraries). RESET names the library's reset of all its
# modules' state (a function without arguments): every program that links the library links that reset
# with it, so that the tests' shared reset, which refers to it weakly, finds it wherever the library is.
function(velmora_library name)
    cmake_parse_arguments(ARG "LOCAL" "RESET" "DEPS;EXCLUDE;FOLDERS" ${ARGN})
    if(ARG_FOLDERS)
        set(sources)
        foreach(folder ${ARG_FOLDERS})
            file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
            list(APPEND sources ${folder_sources})
        endforeach()
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    foreach(folder ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(VELMORA_PCH)
        list(LENGTH sources count)
        if(count GREATER 2)
            target_precompile_headers(${name} PRIVATE ${VELMORA_LIBRARY_PCH})
        endif()
    endif()
    if(ARG_RESET)
        velmora_reset(${name} ${ARG_RESET})
    endif()
    if(NOT ARG_LOCAL)
        set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY VELMORA_ALL_LIBRARIES ${name})
endfunction()

function(velmora_warnings target)
    target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
endfunction()
