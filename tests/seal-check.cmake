# The suite's guard that tests stay sealed from the home they are run with.
#   STEP=begin: SEALED_HOME becomes an empty folder; every test program runs with HOME pointing at it.
#   STEP=check: after the last program, the folder must still be empty, and every test program
#               must start through TIDRA_TEST_MAIN / TIDRA_TEST_GUILESS_MAIN (tests/support/TestMain.h),
#               which moves HOME, XDG_* and TMPDIR into a folder of its own before anything runs
#               (or TIDRA_TEST_MAIN_WITH_CHILD / TIDRA_TEST_GUILESS_MAIN_WITH_CHILD, whose child runs in
#               its parent test's scratch home).
cmake_minimum_required(VERSION 3.22)

if(STEP STREQUAL "begin")
    file(REMOVE_RECURSE "${SEALED_HOME}")
    file(MAKE_DIRECTORY "${SEALED_HOME}")
    return()
endif()

set(faults)
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${SEALED_HOME}" "${SEALED_HOME}/*")
foreach(entry ${left})
    list(APPEND faults "written into the home the suite ran with: ${entry}")
endforeach()

set(programs)
foreach(area engine platform app hub ui devmodes)
    file(GLOB_RECURSE found "${SOURCES}/${area}/*.cpp")
    list(APPEND programs ${found})
endforeach()
foreach(program ${programs})
    file(READ "${program}" text)
    string(REGEX MATCH "\nTIDRA_TEST_(GUILESS_MAIN|MAIN|MAIN_WITH_CHILD|GUILESS_MAIN_WITH_CHILD)\\(" sealed "${text}")
    string(REGEX MATCH "QTEST_[A-Z_]*MAIN" unsealed "${text}")
    if(NOT sealed OR unsealed)
        file(RELATIVE_PATH shown "${SOURCES}" "${program}")
        list(APPEND faults "${shown} does not start through TIDRA_TEST_MAIN or TIDRA_TEST_GUILESS_MAIN")
    endif()
endforeach()

if(faults)
    foreach(fault ${faults})
        message("${fault}")
    endforeach()
    message(FATAL_ERROR "the test programs are not sealed from the home they run with")
endif()
