# Deployment of the cross-built Windows program (windeployqt is not part of a cross toolchain): Qt's DLLs
# and the plug-ins the program loads, the toolchain's own DLLs (SQLite, libxlsxwriter, zlib, the MinGW
# runtime), Qt's Korean translation, and a CPack package (an NSIS installer where makensis is present,
# else a zip).

set(geo_qt_prefix "${GEO_WINDOWS_PREFIX}")
set(geo_bin "${CMAKE_INSTALL_BINDIR}")

set(geo_qt_modules Core Gui Widgets Sql PrintSupport Concurrent)
if(TARGET Qt6::Svg)
  list(APPEND geo_qt_modules Svg)
endif()
set(geo_dlls)
foreach(module IN LISTS geo_qt_modules)
  list(APPEND geo_dlls "${geo_qt_prefix}/bin/Qt6${module}.dll")
endforeach()
list(APPEND geo_dlls sqlite3.dll libxlsxwriter.dll zlib1.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
list(TRANSFORM geo_dlls REPLACE "^([^/]+)$" "${geo_qt_prefix}/bin/\\1")
install(FILES ${geo_dlls} DESTINATION ${geo_bin})

# Plug-ins, in the folders Qt looks for them beside the program.
set(geo_plugins
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  sqldrivers/qsqlite.dll
  sqldrivers/qsqlodbc.dll
  imageformats/qsvg.dll
  iconengines/qsvgicon.dll)
foreach(plugin IN LISTS geo_plugins)
  get_filename_component(folder ${plugin} DIRECTORY)
  if(EXISTS "${geo_qt_prefix}/plugins/${plugin}")
    install(FILES "${geo_qt_prefix}/plugins/${plugin}" DESTINATION ${geo_bin}/${folder})
  endif()
endforeach()

# Qt's own texts (print preview, file dialogs) in Korean, from Debian's qt6-translations-l10n.
find_file(GEO_QTBASE_KO qtbase_ko.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(GEO_QTBASE_KO)
  install(FILES "${GEO_QTBASE_KO}" DESTINATION ${geo_bin}/translations)
  # The cross-built Qt carries no translations of its own: the program and the tests, run from the build
  # tree, find it in "translations" beside them, as the installed program does.
  set(geo_translation_outputs)
  foreach(folder src tests)
    set(output "${CMAKE_BINARY_DIR}/${folder}/translations/qtbase_ko.qm")
    list(APPEND geo_translation_outputs "${output}")
    add_custom_command(OUTPUT "${output}" COMMAND ${CMAKE_COMMAND} -E copy "${GEO_QTBASE_KO}" "${output}"
      DEPENDS "${GEO_QTBASE_KO}" VERBATIM)
  endforeach()
  add_custom_target(geo_translations ALL DEPENDS ${geo_translation_outputs})
else()
  message(WARNING "qtbase_ko.qm not found (Debian package qt6-translations-l10n): Qt's own texts stay English")
endif()

set(CPACK_PACKAGE_NAME "GeovantrixDLSTClient")
set(CPACK_PACKAGE_VENDOR "Geovantrix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Geovantrix DLST monitoring client")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "GeovantrixDLSTClient")
set(CPACK_PACKAGE_EXECUTABLES "GeovantrixDLSTClient" "GeovantrixClient")
set(CPACK_NSIS_MUI_ICON "${GEO_ICON_FILE}")
set(CPACK_NSIS_MUI_UNIICON "${GEO_ICON_FILE}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "${geo_bin}\\\\GeovantrixDLSTClient.exe")
set(CPACK_NSIS_DISPLAY_NAME "Geovantrix DLST Client")
set(CPACK_NSIS_PACKAGE_NAME "Geovantrix DLST Client")
# The program is 64-bit: so is its installer (NSIS's amd64 stubs), which then also runs where no 32-bit
# layer is installed (a 64-bit-only Wine), and it installs into the 64-bit program folder.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\GeovantrixClient.lnk' '$INSTDIR\\\\${geo_bin}\\\\GeovantrixDLSTClient.exe'")
find_program(GEO_MAKENSIS makensis)
if(GEO_MAKENSIS)
  set(CPACK_GENERATOR "NSIS;ZIP")
else()
  set(CPACK_GENERATOR "ZIP")
endif()
include(CPack)
