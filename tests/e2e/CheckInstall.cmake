# Installs the build into a scratch prefix and checks that the program, its desktop entry and
# its icons land in the freedesktop places. Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    bin/mt307c-konfig
    share/applications/mt307c-konfig.desktop
    share/icons/hicolor/scalable/apps/mt307c-konfig.svg)
foreach(size 16 24 32 48 64)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/mt307c-konfig.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/mt307c-konfig.desktop" entry)
foreach(line "Exec=mt307c-konfig" "Icon=mt307c-konfig" "Type=Application")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "desktop entry lacks ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
