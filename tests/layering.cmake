# Fails when a source file includes from a folder above its own, or when engine/ includes a Qt
# header that is not QtCore's (the engine builds without a GUI or a network stack).
#   cmake -DSOURCE_ROOT=<checkout> -DQTCORE_INCLUDE=<QtCore header folder> -P layering.cmake
#
# The order: engine < platform < hub, app < ui < devmodes. hub and app sit side by side and do not
# include each other. main.cpp, tests/ and bench/ may include anything.
#
# Inside ui/: ui/kit/ (the shared view kit) includes nothing else of ui/. Every other subfolder
# but ui/window/ holds one page or family of pages (ui/cleaner/, ui/hub/, ...): it includes the
# kit, its own folder and the headers at the top of ui/ (what a page is built against), never
# another page's folder nor the window. ui/window/ and the top of ui/ put the pages together and
# may include any of them.
cmake_minimum_required(VERSION 3.22)

set(allowed_engine engine)
set(allowed_platform engine platform)
set(allowed_hub engine platform hub)
set(allowed_app engine platform app)
set(allowed_ui engine platform hub app ui)
set(allowed_devmodes engine platform hub app ui devmodes)
set(folders engine platform hub app ui devmodes)

set(faults)
foreach(folder ${folders})
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/${folder}/*.cpp" "${SOURCE_ROOT}/${folder}/*.h")
    foreach(source ${sources})
        file(STRINGS "${SOURCE_ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line ${lines})
            if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
                continue()
            endif()
            set(quote "${CMAKE_MATCH_1}")
            set(header "${CMAKE_MATCH_2}")
            if(header MATCHES "\\.\\./")
                list(APPEND faults "${source}: includes ${header} by a relative path (name its folder instead)")
                continue()
            endif()
            # A project header is named by its folder ("engine/Scanner.h").
            if(header MATCHES "^([a-z]+)/")
                set(top "${CMAKE_MATCH_1}")
                if(top IN_LIST folders AND NOT top IN_LIST allowed_${folder})
                    list(APPEND faults "${source}: ${folder}/ may not include ${header} (${top}/ is not below it)")
                endif()
            endif()
            # Inside ui/: the kit, the window and the pages.
            if(folder STREQUAL "ui" AND header MATCHES "^ui/")
                set(room "")
                if(source MATCHES "^ui/([^/]+)/")
                    set(room "${CMAKE_MATCH_1}")
                endif()
                set(target "")
                if(header MATCHES "^ui/([^/]+)/")
                    set(target "${CMAKE_MATCH_1}")
                endif()
                if(room STREQUAL "kit" AND NOT target STREQUAL "kit")
                    list(APPEND faults "${source}: the view kit may not include ${header} (ui/kit/ includes only ui/kit/)")
                elseif(room AND NOT room STREQUAL "kit" AND NOT room STREQUAL "window"
                       AND target AND NOT target STREQUAL "kit" AND NOT target STREQUAL room)
                    if(target STREQUAL "window")
                        list(APPEND faults "${source}: a page may not include the window's ${header}")
                    else()
                        list(APPEND faults "${source}: ui/${room}/ may not include ${header} (pages do not include each other: what two pages share belongs in ui/kit/)")
                    endif()
                endif()
            endif()
            # The engine: QtCore only.
            if(folder STREQUAL "engine" AND quote STREQUAL "<" AND header MATCHES "^(Q|q[a-z0-9_]*\\.h$)")
                string(REGEX REPLACE "^QtCore/" "" inCore "${header}")
                if(NOT header STREQUAL "QtCore" AND NOT EXISTS "${QTCORE_INCLUDE}/${inCore}")
                    list(APPEND faults "${source}: engine/ includes <${header}>, which is not a QtCore header")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    foreach(fault ${faults})
        message("${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "${count} include(s) against the layering")
endif()
