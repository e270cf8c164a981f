# The layering check run on a scratch tree with planted includes: it must name every wrong one and
# nothing else, so a rule that stops matching fails here instead of passing silently.
#   cmake -DSCRATCH=<empty folder> -DLAYERING=<layering.cmake> -DQTCORE_INCLUDE=<folder> -P layering-planted.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${SCRATCH}")
# "file: included header ..." per line.
set(tree
    "engine/Model.h:"
    "engine/Wrong.cpp:ui/kit/Palette.h"
    "ui/Pages.h:engine/Model.h"
    "ui/Sections.cpp:ui/cleaner/Page.h ui/window/Shell.h"
    "ui/kit/Palette.h:engine/Model.h"
    "ui/kit/Button.cpp:ui/kit/Palette.h ui/cleaner/Page.h ui/Pages.h ui/window/Shell.h"
    "ui/cleaner/Page.h:ui/kit/Palette.h ui/Pages.h"
    "ui/cleaner/Page.cpp:ui/cleaner/Page.h ui/history/Chart.h ui/window/Shell.h"
    "ui/history/Chart.h:ui/kit/Palette.h"
    "ui/window/Shell.h:ui/kit/Palette.h ui/cleaner/Page.h ui/history/Chart.h ui/Pages.h")
foreach(entry ${tree})
    string(REGEX MATCH "^([^:]+):(.*)$" parsed "${entry}")
    set(text "#pragma once\n")
    string(REPLACE " " ";" headers "${CMAKE_MATCH_2}")
    foreach(header ${headers})
        string(APPEND text "#include \"${header}\"\n")
    endforeach()
    file(WRITE "${SCRATCH}/${CMAKE_MATCH_1}" "${text}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${SCRATCH} -DQTCORE_INCLUDE=${QTCORE_INCLUDE} -P ${LAYERING}
    RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
set(expected
    "engine/Wrong.cpp: engine/ may not include ui/kit/Palette.h"
    "ui/kit/Button.cpp: the view kit may not include ui/cleaner/Page.h"
    "ui/kit/Button.cpp: the view kit may not include ui/Pages.h"
    "ui/kit/Button.cpp: the view kit may not include ui/window/Shell.h"
    "ui/cleaner/Page.cpp: ui/cleaner/ may not include ui/history/Chart.h"
    "ui/cleaner/Page.cpp: a page may not include the window's ui/window/Shell.h"
    "6 include\\(s\\) against the layering")
set(faults)
if(result EQUAL 0)
    list(APPEND faults "the check passed a tree with wrong includes")
endif()
foreach(line ${expected})
    if(NOT output MATCHES "${line}")
        list(APPEND faults "not reported: ${line}")
    endif()
endforeach()
if(faults)
    message("${output}")
    foreach(fault ${faults})
        message("${fault}")
    endforeach()
    message(FATAL_ERROR "the layering check misses planted includes")
endif()
