# Finds the libraries the program links as imported targets PkgConfig::XLSXWRITER, PkgConfig::SQLITE3 and
# (except on Windows) PkgConfig::SODIUM, and the folder of the header-only SimpleIni as SIMPLEINI_INCLUDE_DIR.
# On Windows pkg-config is often missing: there the libraries are looked for in CMAKE_PREFIX_PATH, which a
# vcpkg tool chain fills in.

find_package(PkgConfig QUIET)

# Makes PkgConfig::<var> from a header and a library found without pkg-config.
function(geo_import_library var header)
  find_path(${var}_INCLUDE_DIR ${header} REQUIRED)
  find_library(${var}_LIBRARY NAMES ${ARGN} REQUIRED)
  add_library(PkgConfig::${var} UNKNOWN IMPORTED)
  set_target_properties(PkgConfig::${var} PROPERTIES
    IMPORTED_LOCATION "${${var}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${${var}_INCLUDE_DIR}")
endfunction()

if(PKG_CONFIG_FOUND)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  if(NOT WIN32)
    pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  endif()
elseif(WIN32)
  geo_import_library(XLSXWRITER xlsxwriter.h xlsxwriter libxlsxwriter)
  geo_import_library(SQLITE3 sqlite3.h sqlite3)
else()
  message(FATAL_ERROR "pkg-config is needed to find libxlsxwriter, sqlite3 and libsodium")
endif()

find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)
