# The game's pictures: SVG sources under assets/art/ (mirroring their resource paths) are
# rasterised at build time into ${STAIRHOP_ART_DIR}/<resource path>.png at the size each
# SVG declares; only changed SVGs are redone. Beside each picture, <resource path>.slice holds
# the border its SVG declares for drawing it sliced (see SliceBorder.cmake). The application
# icon is drawn at 256 px.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

set(STAIRHOP_ART_DIR ${CMAKE_BINARY_DIR}/art)
set(art_src ${CMAKE_CURRENT_LIST_DIR})

file(GLOB_RECURSE art_svgs CONFIGURE_DEPENDS RELATIVE ${art_src} ${art_src}/Image/*.svg)
set(art_pngs)
foreach(svg ${art_svgs})
  string(REGEX REPLACE "\\.svg$" ".png" png ${STAIRHOP_ART_DIR}/${svg})
  string(REGEX REPLACE "\\.svg$" ".slice" slice ${STAIRHOP_ART_DIR}/${svg})
  get_filename_component(png_dir ${png} DIRECTORY)
  add_custom_command(
    OUTPUT ${png} ${slice}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${RSVG_CONVERT} --format=png -o ${png} ${art_src}/${svg}
    COMMAND ${CMAKE_COMMAND} -DSVG=${art_src}/${svg} -DOUT=${slice} -P ${art_src}/SliceBorder.cmake
    DEPENDS ${art_src}/${svg} ${art_src}/SliceBorder.cmake
    VERBATIM)
  list(APPEND art_pngs ${png} ${slice})
endforeach()

set(art_icon ${STAIRHOP_ART_DIR}/icon.png)
add_custom_command(
  OUTPUT ${art_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STAIRHOP_ART_DIR}
  COMMAND ${RSVG_CONVERT} --format=png -w 256 -h 256 -o ${art_icon} ${art_src}/icon.svg
  DEPENDS ${art_src}/icon.svg
  VERBATIM)
add_custom_target(stairhop_art ALL DEPENDS ${art_pngs} ${art_icon})

# Link this to know where the pictures are (STAIRHOP_ART_DIR) and to have them built first.
add_library(stairhop_art_dir INTERFACE)
target_compile_definitions(stairhop_art_dir INTERFACE STAIRHOP_ART_DIR="${STAIRHOP_ART_DIR}")
add_dependencies(stairhop_art_dir stairhop_art)

target_link_libraries(stairhop_tests PRIVATE PkgConfig::STB)
target_link_libraries(stairhop_tests PRIVATE stairhop_art_dir)
target_compile_definitions(stairhop_tests PRIVATE STAIRHOP_ART_SOURCE_DIR="${art_src}")

install(DIRECTORY ${STAIRHOP_ART_DIR}/Image DESTINATION share/stairhop/art)
install(FILES ${art_icon} DESTINATION share/icons/hicolor/256x256/apps RENAME stairhop.png)
install(FILES ${art_src}/icon.svg DESTINATION share/icons/hicolor/scalable/apps RENAME stairhop.svg)
install(FILES ${CMAKE_SOURCE_DIR}/assets/desktop/stairhop.desktop DESTINATION share/applications)
