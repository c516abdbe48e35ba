# The game's sound: the clip synthesiser, the clips it renders at build time, and the
# desktop audio backend that plays them.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)

set(STAIRHOP_SOUND_DIR ${CMAKE_BINARY_DIR}/sound)

# The backend: engine layer only, no game code.
file(GLOB desktop_audio_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/desktop/audio/*.cpp)
add_library(desktop_audio STATIC ${desktop_audio_srcs})
target_include_directories(desktop_audio PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(desktop_audio PUBLIC platform SDL2::SDL2 SDL2_mixer::SDL2_mixer)
target_compile_definitions(desktop_audio PRIVATE STAIRHOP_SOUND_DIR="${STAIRHOP_SOUND_DIR}")

# The synthesiser renders every clip the sound bank names, at the bank's lengths.
file(GLOB sfx_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER sfx_srcs EXCLUDE REGEX ".*/SfxMain\\.cpp$")
add_library(sfx_synth STATIC ${sfx_srcs})
target_include_directories(sfx_synth PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sfx_synth PUBLIC sound_list)
add_executable(stairhop_sfx ${CMAKE_CURRENT_LIST_DIR}/SfxMain.cpp)
target_link_libraries(stairhop_sfx PRIVATE sfx_synth)

set(sound_stamp ${STAIRHOP_SOUND_DIR}/clips.stamp)
add_custom_command(
  OUTPUT ${sound_stamp}
  COMMAND stairhop_sfx ${STAIRHOP_SOUND_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${sound_stamp}
  DEPENDS stairhop_sfx
  COMMENT "Rendering the sound clips"
  VERBATIM)
add_custom_target(stairhop_sound ALL DEPENDS ${sound_stamp})
# Whatever links the backend has the clips built too.
add_dependencies(desktop_audio stairhop_sound)

target_link_libraries(stairhop_tests PRIVATE desktop_audio sfx_synth)
target_compile_definitions(stairhop_tests PRIVATE STAIRHOP_SOUND_DIR="${STAIRHOP_SOUND_DIR}")
add_dependencies(stairhop_tests stairhop_sound)

install(DIRECTORY ${STAIRHOP_SOUND_DIR}/ DESTINATION share/stairhop/sound FILES_MATCHING PATTERN "*.wav")

if(TARGET stairhop_bench)
  target_link_libraries(stairhop_bench PRIVATE desktop_audio)
  add_dependencies(stairhop_bench stairhop_sound)
endif()
