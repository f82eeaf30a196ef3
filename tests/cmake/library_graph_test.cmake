cmake_minimum_required(VERSION 3.25)
# The library graph's check (cmake/LibraryGraph.cmake) on graphs of its own and on the build's graph:
# cmake -DSOURCE=<source folder> -DGRAPH=<build folder>/library_graph.txt -P library_graph_test.cmake
include(${SOURCE}/cmake/LibraryGraph.cmake)

set(failures 0)
function(expect_faults name expected)
    cmake_parse_arguments(ARG "" "" "LIBRARIES;EDGES" ${ARGN})
    velmora_forbidden_links(forbidden)
    velmora_library_graph_faults(faults LIBRARIES ${ARG_LIBRARIES} EDGES ${ARG_EDGES} FORBIDDEN ${forbidden})
    if(NOT "${faults}" STREQUAL "${expected}")
        message(SEND_ERROR "${name}: faults [${faults}], expected [${expected}]")
    endif()
endfunction()

set(layers engine game_core game_battle game_campaign game_shell game_arena game_screens gui render)
set(layered game_core>engine game_battle>game_core game_campaign>game_battle game_campaign>game_core
    game_shell>game_campaign game_shell>gui gui>render render>engine game_arena>game_shell
    game_screens>game_arena game_screens>game_campaign)
expect_faults("layered libraries" "" LIBRARIES ${layers} EDGES ${layered})
# The battle linking the campaign that links it back: a cycle, and the battle reaches the campaign.
expect_faults("battle and campaign in a cycle"
    "game_battle links itself through a cycle;game_campaign links itself through a cycle;game_battle links game_campaign"
    LIBRARIES ${layers} EDGES ${layered} game_battle>game_campaign)
# Two screen libraries that link each other.
expect_faults("screens in a cycle" "game_arena links itself through a cycle;game_screens links itself through a cycle"
    LIBRARIES ${layers} EDGES ${layered} game_arena>game_screens)
# The unit rules reaching the toolkit through a library between them, and with them every rules library.
expect_faults("rules through a helper"
    "game_core links gui;game_core links render;game_battle links gui;game_battle links render;game_campaign links gui;game_campaign links render"
    LIBRARIES ${layers} helper EDGES ${layered} game_core>helper helper>gui)

# The build's own graph: each line "library: links...".
file(STRINGS ${GRAPH} lines REGEX "^[a-z_0-9]+:")
set(libraries)
set(edges)
foreach(line ${lines})
    string(REGEX MATCH "^([a-z_0-9]+): *(.*)$" _ "${line}")
    list(APPEND libraries ${CMAKE_MATCH_1})
    string(REPLACE " " ";" links "${CMAKE_MATCH_2}")
    foreach(link ${links})
        list(APPEND edges "${CMAKE_MATCH_1}>${link}")
    endforeach()
endforeach()
if(NOT game_screens IN_LIST libraries OR NOT game_battle IN_LIST libraries)
    message(SEND_ERROR "the build's graph lacks its libraries: ${libraries}")
endif()
expect_faults("the build's graph" "" LIBRARIES ${libraries} EDGES ${edges})
