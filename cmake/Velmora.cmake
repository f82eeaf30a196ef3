# Shared build helpers.

set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Wmissing-declarations -Werror)
# GCC 12 at -O3 reports false -Wrestrict overlaps inside std::string's own inlined code (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND VELMORA_WARNINGS -Wno-restrict)
endif()

# Every library folder is one static library made of all its .cpp files.
# EXCLUDE names subfolders that are libraries of their own. LOCAL keeps the library out of the list
# that every test program and fuzz target links (the launcher's Qt libraries).
function(velmora_library name)
    cmake_parse_arguments(ARG "LOCAL" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(folder ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(NOT ARG_LOCAL)
        set_property(GLOBAL APPEND PROPERTY VELMORA_LIBRARIES ${name})
    endif()
endfunction()

function(velmora_warnings target)
    target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
endfunction()
