# The program's fonts: NanumGothic (SIL Open Font License) from Debian's fonts-nanum, copied into the
# build tree's "fonts" folder at build time (where the program and the tests find it) and installed
# beside the program with its licence. Nothing of it is kept in the sources.

set(geo_font_names NanumGothic.ttf NanumGothicBold.ttf)
set(geo_font_dir "${CMAKE_BINARY_DIR}/fonts")
find_path(GEO_NANUM_FONT_DIR NanumGothic.ttf PATHS /usr/share/fonts/truetype/nanum NO_CMAKE_FIND_ROOT_PATH
  DOC "Folder of NanumGothic.ttf (Debian package fonts-nanum)")
if(NOT GEO_NANUM_FONT_DIR)
  message(WARNING "NanumGothic.ttf not found (Debian package fonts-nanum): the program is built without its font")
  return()
endif()

set(geo_font_outputs)
foreach(font IN LISTS geo_font_names)
  list(APPEND geo_font_outputs "${geo_font_dir}/${font}")
  add_custom_command(OUTPUT "${geo_font_dir}/${font}"
    COMMAND ${CMAKE_COMMAND} -E copy "${GEO_NANUM_FONT_DIR}/${font}" "${geo_font_dir}/${font}"
    DEPENDS "${GEO_NANUM_FONT_DIR}/${font}" VERBATIM)
endforeach()
set(geo_font_licence /usr/share/doc/fonts-nanum/copyright)
if(EXISTS ${geo_font_licence})
  list(APPEND geo_font_outputs "${geo_font_dir}/NanumGothic-LICENSE.txt")
  add_custom_command(OUTPUT "${geo_font_dir}/NanumGothic-LICENSE.txt"
    COMMAND ${CMAKE_COMMAND} -E copy ${geo_font_licence} "${geo_font_dir}/NanumGothic-LICENSE.txt"
    DEPENDS ${geo_font_licence} VERBATIM)
endif()
add_custom_target(geo_fonts ALL DEPENDS ${geo_font_outputs})
add_dependencies(GeovantrixDLSTClient geo_fonts)

if(WIN32)
  install(FILES ${geo_font_outputs} DESTINATION ${CMAKE_INSTALL_BINDIR}/fonts)
else()
  install(FILES ${geo_font_outputs} DESTINATION ${CMAKE_INSTALL_DATADIR}/GeovantrixDLSTClient/fonts)
endif()
