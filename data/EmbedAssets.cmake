# Builds the asset files of assets/data into the data library, so the game reads its
# tables without any file at run time. Regenerated whenever an asset file changes.
file(GLOB stairhop_asset_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/data/*.json)
set(stairhop_embedded_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/EmbeddedAssets.cpp)
add_custom_command(
  OUTPUT ${stairhop_embedded_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${CMAKE_CURRENT_SOURCE_DIR}/assets/data -DOUTPUT=${stairhop_embedded_cpp}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/data/GenerateEmbeddedAssets.cmake
  DEPENDS ${stairhop_asset_files} ${CMAKE_CURRENT_SOURCE_DIR}/data/GenerateEmbeddedAssets.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/data/RawStringLiterals.cmake
  COMMENT "Embedding the asset files of assets/data"
  VERBATIM)
target_sources(data PRIVATE ${stairhop_embedded_cpp})
