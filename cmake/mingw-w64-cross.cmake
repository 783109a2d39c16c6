# Cross build for Windows (x86_64-w64-mingw32, POSIX threads) on Linux, against the Qt, SQLite and
# libxlsxwriter that scripts/windows-toolchain builds from Debian's sources. Test programs run under Wine
# through scripts/wine-run.

if(DEFINED ENV{GEO_WINDOWS_TOOLCHAIN})
  set(GEO_WINDOWS_TOOLCHAIN "$ENV{GEO_WINDOWS_TOOLCHAIN}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(GEO_WINDOWS_TOOLCHAIN "$ENV{XDG_CACHE_HOME}/geovantrix/mingw-w64-qt6")
else()
  set(GEO_WINDOWS_TOOLCHAIN "$ENV{HOME}/.cache/geovantrix/mingw-w64-qt6")
endif()
set(GEO_WINDOWS_PREFIX "${GEO_WINDOWS_TOOLCHAIN}/prefix")
if(NOT EXISTS "${GEO_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "No Windows toolchain in ${GEO_WINDOWS_TOOLCHAIN}: run scripts/windows-toolchain first")
endif()

# Qt's own tool chain file knows the host tools (moc, rcc, uic) and chains to the compiler settings the
# toolchain was built with.
include("${GEO_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
list(APPEND CMAKE_PREFIX_PATH "${GEO_WINDOWS_PREFIX}")
# pkg-config sees the toolchain's libraries only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${GEO_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# SimpleIni is one header without dependencies: Debian's is used as it is, from a folder of its own so
# that no other host header can be found through it.
if(NOT SIMPLEINI_INCLUDE_DIR AND EXISTS /usr/include/SimpleIni.h)
  file(COPY /usr/include/SimpleIni.h DESTINATION "${CMAKE_BINARY_DIR}/simpleini")
  set(SIMPLEINI_INCLUDE_DIR "${CMAKE_BINARY_DIR}/simpleini" CACHE PATH "Folder of SimpleIni.h")
endif()

get_filename_component(geo_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${geo_source_dir}/scripts/wine-run" CACHE STRING "Runs Windows programs")
# The folders wine-run puts on Wine's PATH, so the programs find the toolchain's DLLs.
set(GEO_WINDOWS_DLL_DIRS "${GEO_WINDOWS_PREFIX}/bin" CACHE STRING "Folders of the DLLs the programs load")
