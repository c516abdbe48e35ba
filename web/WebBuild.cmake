# The browser build (emcmake cmake ... -DSTAIRHOP_WEB_DEPS=<prefix> -DSTAIRHOP_NATIVE_BUILD=<dir>):
# the same layers and desktop backend, compiled by emscripten, linked into stairhop.js and
# stairhop.wasm beside index.html. SDL2, SDL2_ttf, SDL2_mixer, freetype and SQLite come from
# scripts/web-setup.sh (Debian's sources built for WebAssembly). The pictures and sound clips
# are made by host tools, so they are taken from a native build folder.
set(STAIRHOP_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web-deps/prefix" CACHE PATH "Libraries built by scripts/web-setup.sh")
set(STAIRHOP_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "A native build folder holding art/ and sound/")
foreach(lib SDL2 SDL2_ttf SDL2_mixer freetype sqlite3)
  if(NOT EXISTS "${STAIRHOP_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "${STAIRHOP_WEB_DEPS}/lib/lib${lib}.a is missing: run bash scripts/web-setup.sh first")
  endif()
endforeach()

# The header-only libraries are Debian's, reached through links: -I/usr/include would let
# the host's C headers shadow emscripten's.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir glm nlohmann stb CLI)
  if(NOT EXISTS ${host_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

function(web_imported name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} INTERFACE ${ARGN})
endfunction()
web_imported(host_headers ${host_headers} ${host_headers}/stb)
web_imported(web_deps ${STAIRHOP_WEB_DEPS}/include ${STAIRHOP_WEB_DEPS}/include/SDL2)
target_link_libraries(web_deps INTERFACE
  ${STAIRHOP_WEB_DEPS}/lib/libSDL2_mixer.a ${STAIRHOP_WEB_DEPS}/lib/libSDL2_ttf.a
  ${STAIRHOP_WEB_DEPS}/lib/libfreetype.a ${STAIRHOP_WEB_DEPS}/lib/libSDL2.a ${STAIRHOP_WEB_DEPS}/lib/libsqlite3.a)

# Exceptions stay on: bad input ends in a message, as on the desktop.
set(STAIRHOP_WEB_EXCEPTIONS "-fwasm-exceptions" CACHE STRING "How the web build throws: -fexceptions (JavaScript) or -fwasm-exceptions")
add_compile_options(${STAIRHOP_WEB_EXCEPTIONS})
# clang 14 with libc++ 13 reaches the coroutine names through std::experimental (see
# platform/Coroutine.h) and warns about it in every file that has a routine.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Wno-deprecated-experimental-coroutine
                    -Wno-unknown-warning-option)
add_link_options(${STAIRHOP_WEB_EXCEPTIONS})

function(web_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX ".*/platform/desktop/.*")
  # The session bus is a desktop's; web/NoSessionBus.cpp stands in for it.
  list(FILTER srcs EXCLUDE REGEX ".*/platform/notifications/DBusNotificationSink\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

web_layer(platform host_headers web_deps)
target_sources(platform PRIVATE ${CMAKE_SOURCE_DIR}/web/NoSessionBus.cpp)
# Debian's stb library holds the decoder's code; for the browser it is compiled here.
target_sources(platform PRIVATE ${CMAKE_SOURCE_DIR}/web/StbImage.cpp)
web_layer(library platform)
web_layer(data library)
include(${CMAKE_SOURCE_DIR}/data/EmbedAssets.cmake)
web_layer(stage data)
web_layer(presentation data)
web_layer(ui data)
web_layer(services data)
target_link_libraries(stage PUBLIC presentation ui services)
target_link_libraries(presentation PUBLIC stage ui)
target_link_libraries(ui PUBLIC stage presentation services)
target_link_libraries(services PUBLIC ui)

# Paths inside the page's file system, where the data file puts them.
file(GLOB desktop_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/desktop/*.cpp ${CMAKE_SOURCE_DIR}/platform/desktop/audio/*.cpp)
add_library(desktop STATIC ${desktop_srcs})
target_include_directories(desktop PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(desktop PUBLIC platform)
target_compile_definitions(desktop PUBLIC STAIRHOP_ART_DIR="/art" STAIRHOP_PRODUCT_VERSION="${PROJECT_VERSION}")
target_compile_definitions(desktop PRIVATE STAIRHOP_SOUND_DIR="/sound")

file(GLOB_RECURSE app_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER app_srcs EXCLUDE REGEX ".*/app/main\\.cpp$")
add_library(app STATIC ${app_srcs})
target_include_directories(app PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(app PUBLIC stage presentation ui services desktop)
target_compile_definitions(app PUBLIC STAIRHOP_VERSION="${PROJECT_VERSION}" STAIRHOP_ASSET_DIR="/assets")

set(web_out ${CMAKE_BINARY_DIR})

# What the page downloads, made small: the sound clips as Ogg Vorbis (the mixer decodes them
# as it does the WAVs, a tenth of the bytes), and the two fonts cut down to the characters
# the screens can show.
find_program(OGGENC oggenc REQUIRED)
find_program(HOST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
file(GLOB native_clips ${STAIRHOP_NATIVE_BUILD}/sound/*.wav)
if(NOT native_clips)
  message(FATAL_ERROR "${STAIRHOP_NATIVE_BUILD}/sound has no clips: build the native target stairhop_sound first (scripts/web.sh does)")
endif()
set(web_clips)
foreach(wav ${native_clips})
  get_filename_component(clip ${wav} NAME_WE)
  set(ogg ${web_out}/sound/${clip}.ogg)
  # The music loops are most of the bytes and carry little above 11 kHz: half the rate.
  set(rate)
  if(clip MATCHES "^Bgm")
    set(rate --resample 22050)
  endif()
  add_custom_command(OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_out}/sound
    COMMAND ${OGGENC} -Q -q -1 ${rate} -o ${ogg} ${wav}
    DEPENDS ${wav} VERBATIM)
  list(APPEND web_clips ${ogg})
endforeach()
set(font_dir /usr/share/fonts/truetype/dejavu)
set(web_fonts)
foreach(font DejaVuSans DejaVuSans-Bold)
  set(cut ${web_out}/fonts/${font}.ttf)
  add_custom_command(OUTPUT ${cut}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_out}/fonts
    COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/web/font-glyphs.py ${CMAKE_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR}/app
            ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/stage ${CMAKE_SOURCE_DIR}/presentation
            ${CMAKE_SOURCE_DIR}/services > ${web_out}/fonts/glyphs.txt
    COMMAND ${HOST_PYTHON} -m fontTools.subset ${font_dir}/${font}.ttf --unicodes-file=${web_out}/fonts/glyphs.txt
            --layout-features=kern,liga --no-hinting --desubroutinize --output-file=${cut}
    DEPENDS ${font_dir}/${font}.ttf ${CMAKE_SOURCE_DIR}/web/font-glyphs.py)
  list(APPEND web_fonts ${cut})
endforeach()
# The whole bold font, without its hinting, beside the page but not in its data file: the
# page fetches it only when a text needs a character the cut-down fonts lack (a player's
# name in another script), and draws those characters from it.
set(full_font ${web_out}/fonts/DejaVuSans-Bold-full.ttf)
add_custom_command(OUTPUT ${full_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_out}/fonts
  COMMAND ${HOST_PYTHON} -m fontTools.subset ${font_dir}/DejaVuSans-Bold.ttf --unicodes=* --layout-features=kern,liga
          --no-hinting --output-file=${full_font}
  DEPENDS ${font_dir}/DejaVuSans-Bold.ttf)
add_custom_target(web_full_font ALL DEPENDS ${full_font})
# The pictures, recompressed without loss (the same pixels, a third fewer bytes); the
# borders of sliced ones beside them.
find_program(OPTIPNG optipng REQUIRED)
file(GLOB_RECURSE native_art RELATIVE ${STAIRHOP_NATIVE_BUILD}/art ${STAIRHOP_NATIVE_BUILD}/art/Image/*)
if(NOT native_art)
  message(FATAL_ERROR "${STAIRHOP_NATIVE_BUILD}/art has no pictures: build the native target stairhop_art first (scripts/web.sh does)")
endif()
set(web_art)
foreach(rel ${native_art})
  set(out ${web_out}/art/${rel})
  get_filename_component(out_dir ${out} DIRECTORY)
  if(rel MATCHES "\\.png$")
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${OPTIPNG} -quiet -o2 -strip all -clobber -out ${out} ${STAIRHOP_NATIVE_BUILD}/art/${rel}
      DEPENDS ${STAIRHOP_NATIVE_BUILD}/art/${rel} VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${STAIRHOP_NATIVE_BUILD}/art/${rel} ${out}
      DEPENDS ${STAIRHOP_NATIVE_BUILD}/art/${rel} VERBATIM)
  endif()
  list(APPEND web_art ${out})
endforeach()
add_custom_target(web_payload DEPENDS ${web_clips} ${web_fonts} ${web_art})
add_executable(stairhop ${CMAKE_SOURCE_DIR}/web/WebMain.cpp ${CMAKE_SOURCE_DIR}/web/PageNotifications.cpp)
target_link_libraries(stairhop PRIVATE app)
set_target_properties(stairhop PROPERTIES SUFFIX ".js")
# The browser owns the main loop (web/WebMain.cpp hands it a frame function).
target_link_options(stairhop PRIVATE
  -sUSE_SDL=0 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=32MB
  -sTOTAL_STACK=1048576 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','ccall']" -lidbfs.js
  "SHELL:--preload-file ${web_out}/art@/art"
  "SHELL:--preload-file ${web_out}/sound@/sound"
  # Where the glyph atlas looks first for Debian's fonts.
  "SHELL:--preload-file ${web_out}/fonts/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_out}/fonts/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/phone.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/notifications.js")
set_property(TARGET stairhop APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/phone.js ${CMAKE_SOURCE_DIR}/web/notifications.js ${CMAKE_SOURCE_DIR}/web/index.html ${web_clips} ${web_fonts} ${web_art})
add_dependencies(stairhop web_payload)

# The page and what makes it installable sit beside the program; the page names the service
# worker's cache after the files each link made, so a rebuilt game is fetched again.
add_custom_command(TARGET stairhop POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE_IN=${CMAKE_SOURCE_DIR}/web/index.html -DOUT_DIR=${web_out}
          -P ${CMAKE_SOURCE_DIR}/web/StampPage.cmake
  VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${web_out}/manifest.webmanifest COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/web/sw.js ${web_out}/sw.js COPYONLY)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(web_icons)
foreach(size 192 512)
  add_custom_command(OUTPUT ${web_out}/icons/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_out}/icons
    COMMAND ${RSVG_CONVERT} --format=png -w ${size} -h ${size} -o ${web_out}/icons/icon-${size}.png ${CMAKE_SOURCE_DIR}/assets/art/icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/icon.svg VERBATIM)
  list(APPEND web_icons ${web_out}/icons/icon-${size}.png)
endforeach()
add_custom_target(web_icons ALL DEPENDS ${web_icons})
