# Windows resources (icon, version information) and install rules of the program.

# The resource script is made on every platform: the Wine test compiles it with the cross compiler.
set(GEO_ICON_FILE "${CMAKE_SOURCE_DIR}/src/app/GeovantrixDLSTClient.ico")
if(PROJECT_VERSION_PATCH)
  set(GEO_VERSION_PATCH ${PROJECT_VERSION_PATCH})
else()
  set(GEO_VERSION_PATCH 0)
endif()
set(GEO_MANIFEST_FILE "${CMAKE_BINARY_DIR}/app/GeovantrixDLSTClient.manifest")
configure_file("${CMAKE_SOURCE_DIR}/src/app/GeovantrixDLSTClient.manifest.in" "${GEO_MANIFEST_FILE}" @ONLY)
set(GEO_RESOURCE_SCRIPT "${CMAKE_BINARY_DIR}/app/GeovantrixDLSTClient.rc")
configure_file("${CMAKE_SOURCE_DIR}/src/app/GeovantrixDLSTClient.rc.in" "${GEO_RESOURCE_SCRIPT}" @ONLY)

if(WIN32)
  enable_language(RC)
  target_sources(GeovantrixDLSTClient PRIVATE "${GEO_RESOURCE_SCRIPT}")
  if(MSVC)
    target_sources(GeovantrixDLSTClient PRIVATE "${GEO_MANIFEST_FILE}")
  endif()
endif()

include(GNUInstallDirs)
install(TARGETS geodemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32)
  install(TARGETS GeovantrixDLSTClient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  if(GEO_WINDOWS_PREFIX)
    # The cross build's toolchain: its DLLs and plug-ins are placed by our own deploy step.
    install(TARGETS GeovantrixDLSTClient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeploy.cmake)
  else()
    # The libraries from the package manager (libxlsxwriter, sqlite3, zlib, ...) go beside the program;
    # Qt's own libraries and plug-ins are placed by Qt's deployment tool below, the system's stay where
    # they are.
    set(geo_library_dirs)
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
      list(APPEND geo_library_dirs "${prefix}/bin")
    endforeach()
    install(TARGETS GeovantrixDLSTClient
      RUNTIME_DEPENDENCIES
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^[Qq]t6"
        POST_EXCLUDE_REGEXES ".*[Ss][Yy][Ss][Tt][Ee][Mm]32/.*"
        DIRECTORIES ${geo_library_dirs}
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
      # Runs windeployqt on the installed program.
      qt_generate_deploy_app_script(TARGET GeovantrixDLSTClient OUTPUT_SCRIPT geo_deploy_script NO_TRANSLATIONS)
      install(SCRIPT ${geo_deploy_script})
    endif()
  endif()
endif()

# The fonts that come with the program.
include(${CMAKE_CURRENT_LIST_DIR}/Fonts.cmake)
