# The Win32 sources run for real: the MinGW cross compiler (POSIX threads flavour) builds them, the Qt-free
# cores and tests/win32/win32_checks.cpp into one static Windows program, and the test platform.win32_wine
# runs it under Wine in a private prefix of this build folder. Without the cross compiler nothing is built;
# without a Wine that starts, the test is skipped.

find_program(GEO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(GEO_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(NOT GEO_MINGW_CXX OR NOT GEO_MINGW_WINDRES)
  message(STATUS "No MinGW cross compiler (g++-mingw-w64-x86-64-posix): the Wine test is not built")
  return()
endif()

file(GLOB geo_win32_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*_win.cpp)
set(geo_win32_sources ${geo_win32_sources}
  ${CMAKE_CURRENT_LIST_DIR}/win32_checks.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/WritableLocation.cpp
  ${CMAKE_SOURCE_DIR}/src/data/SqlServerDriver.cpp)
set(geo_win32_headers
  ${CMAKE_SOURCE_DIR}/src/platform/Win32Api.h
  ${CMAKE_SOURCE_DIR}/src/platform/WritableLocation.h
  ${CMAKE_SOURCE_DIR}/src/data/SqlServerDriver.h)

set(geo_win32_dir ${CMAKE_CURRENT_BINARY_DIR}/win32)
set(geo_win32_resources ${geo_win32_dir}/resources.o)
set(geo_win32_program ${geo_win32_dir}/geo_win32_checks.exe)

# The program's own resource script (cmake/Install.cmake makes it), so the test sees its icon and version.
add_custom_command(OUTPUT ${geo_win32_resources}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${geo_win32_dir}
  COMMAND ${GEO_MINGW_WINDRES} -i ${GEO_RESOURCE_SCRIPT} -o ${geo_win32_resources}
  DEPENDS ${GEO_RESOURCE_SCRIPT} ${GEO_ICON_FILE} ${GEO_MANIFEST_FILE}
  COMMENT "Compiling the Windows resources for the Wine test"
  VERBATIM)

add_custom_command(OUTPUT ${geo_win32_program}
  COMMAND ${GEO_MINGW_CXX} -std=c++20 -O1 -Wall -Wextra -Wpedantic -municode
    "-DGEO_EXPECTED_VERSION=\"${PROJECT_VERSION}\""
    -I${CMAKE_SOURCE_DIR}/src ${geo_win32_sources} ${geo_win32_resources}
    -static -ladvapi32 -lcrypt32 -lshell32 -lversion -o ${geo_win32_program}
  DEPENDS ${geo_win32_sources} ${geo_win32_headers} ${geo_win32_resources}
  COMMENT "Cross-compiling the Win32 checks with MinGW"
  VERBATIM)
add_custom_target(geo_win32_checks ALL DEPENDS ${geo_win32_program})

add_test(NAME platform.win32_wine
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh ${geo_win32_program} ${CMAKE_BINARY_DIR}/wine-prefix)
set_tests_properties(platform.win32_wine PROPERTIES
  SKIP_RETURN_CODE 77
  # The prefix is this build folder's; a second Wine test would take the same lock and wait.
  RESOURCE_LOCK geo_wine_prefix
  TIMEOUT 600)

# The Windows branches of the Qt sources cannot be built here (no Qt for MinGW), but their syntax can be
# checked against this machine's Qt headers, with the default MinGW compiler whose threads are Win32
# threads, as a Windows developer's may be: so a std::thread, for one, shows up here. Only the sources
# with Windows branches or threads are checked.
find_program(GEO_MINGW_DEFAULT_CXX x86_64-w64-mingw32-g++)
if(GEO_MINGW_DEFAULT_CXX)
  file(GLOB_RECURSE geo_qt_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/data/*.cpp ${CMAKE_SOURCE_DIR}/src/export/*.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/*.cpp ${CMAKE_SOURCE_DIR}/src/shell/*.cpp ${CMAKE_SOURCE_DIR}/src/demo/*.cpp)
  list(FILTER geo_qt_sources EXCLUDE REGEX "_win\\.cpp$")
  set(geo_windows_branches)
  foreach(source IN LISTS geo_qt_sources)
    file(STRINGS ${source} windows_lines REGEX "Q_OS_WIN|[Tt]hread")
    if(windows_lines)
      list(APPEND geo_windows_branches ${source})
    endif()
  endforeach()
  # Header folders of Qt and of the libraries the sources include; the host's system headers come last so
  # that MinGW's own are found first.
  set(geo_host_includes
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:PkgConfig::XLSXWRITER,INTERFACE_INCLUDE_DIRECTORIES>
    ${SIMPLEINI_INCLUDE_DIR})
  foreach(source IN LISTS geo_windows_branches)
    get_filename_component(name ${source} NAME_WE)
    add_test(NAME platform.win32_qt_syntax.${name}
      COMMAND ${GEO_MINGW_DEFAULT_CXX} -fsyntax-only -std=c++20 -Wall -Wextra -Wno-attributes -fPIC
        -I${CMAKE_SOURCE_DIR}/src "-I$<JOIN:$<FILTER:${geo_host_includes},EXCLUDE,^/usr/include/?$>,;-I>"
        -idirafter /usr/include ${source}
      COMMAND_EXPAND_LISTS)
  endforeach()
endif()
