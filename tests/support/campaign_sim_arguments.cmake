# Runs campaign_sim with mistyped arguments: each must end with status 2, say what is wrong and print the
# usage with every option. A case is "what|game folder|arguments after it, comma-separated|message".
cmake_policy(SET CMP0007 NEW) # empty fields stay in the lists
set(cases
    "missing folder|${WORK}/no-such-folder|${SCENARIO}|does not exist"
    "folder is a file|${SCENARIO}|${SCENARIO}|is not a folder"
    "delta 0|${GAME}|${SCENARIO},--delta,0|--delta takes a whole number from 1"
    "days abc|${GAME}|${SCENARIO},--days,abc|--days takes a whole number from 0"
    "days negative|${GAME}|${SCENARIO},--days,-3|--days takes a whole number from 0"
    "planner 2|${GAME}|${SCENARIO},--stand-in-planner,2|--stand-in-planner takes a whole number from 0 to 1"
    "unknown option|${GAME}|${SCENARIO},--dayz,3|unknown option --dayz"
    "missing value|${GAME}|${SCENARIO},--days|--days needs a value"
    "no scenario|${GAME}||a game folder and a scenario file are needed")
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 what)
    list(GET parts 1 folder)
    list(GET parts 2 args)
    list(GET parts 3 message)
    string(REPLACE "," ";" args "${args}")
    execute_process(COMMAND ${PROGRAM} ${folder} ${args}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 2)
        message(FATAL_ERROR "${what}: status ${rc}, not 2:\n${out}${err}")
    endif()
    string(FIND "${err}" "${message}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what}: no '${message}' in:\n${err}")
    endif()
    foreach(option --days --class --seed --base --delta --load --save --stand-in-planner)
        string(FIND "${err}" "${option}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${what}: the usage does not list ${option}:\n${err}")
        endif()
    endforeach()
endforeach()
