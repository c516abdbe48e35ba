#!/usr/bin/env bash
# Sets up the web toolchain: Debian's emscripten and chromium, then SDL2, freetype, SDL2_ttf,
# SDL2_mixer and SQLite built for WebAssembly from Debian's own source packages (emscripten's
# ports download at build time and do not work offline). Built libraries are kept under
# build-web-deps/<package>-<version>/, so a rerun with the same versions skips them.
# Environment: WEB_DEPS_DIR (default build-web-deps), WEB_JOBS (default nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
deps=${WEB_DEPS_DIR:-$root/build-web-deps}
jobs=${WEB_JOBS:-$(nproc)}
mkdir -p "$deps"

# node and npm may come from elsewhere (a newer node is fine): they are checked as commands.
# oggenc compresses the sound clips, fonttools cuts the fonts down to the glyphs shown,
# optipng recompresses the pictures.
packages=(emscripten chromium tcl dpkg-dev cmake ninja-build libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
          vorbis-tools python3-fonttools optipng librsvg2-bin)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
source "$root/scripts/debian-packages.sh"
mapfile -t missing < <(missing_debian_packages "${packages[@]}")
[ ${#missing[@]} -eq 0 ] || install_debian_packages web-setup "${missing[@]}"

# emcc's JS optimiser needs Debian's acorn, which a node installed elsewhere does not find.
export NODE_PATH=/usr/share/nodejs

# A private apt configuration with source entries mirroring the machine's own, so
# /etc/apt is left as it is.
apt_dir="$deps/apt"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
apt_ready=0
prepare_apt() {
  [ "$apt_ready" = 1 ] && return
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  rm -f "$apt_dir/sources/"*
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt_dir/sources/machine.list" || true
  fi
  apt-get "${apt_opts[@]}" update -qq
  apt_ready=1
}

# The version of a binary package as installed natively names the source to build, so the
# web build's libraries match the desktop build's.
version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || apt-cache show "$1" | sed -n 's/^Version: //p' | head -1; }

fetch_source() {  # name version -> prints the unpacked folder
  local name=$1 version=$2 dir="$deps/src/$1-$2"
  if [ ! -d "$dir" ]; then
    prepare_apt >&2
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get "${apt_opts[@]}" source -qq --only-source "$name=$version" >&2)
    local unpacked
    unpacked=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$unpacked" "$dir"
    rm -rf "$dir.tmp"
  fi
  echo "$dir"
}

prefix="$deps/prefix"
mkdir -p "$prefix"
stamp_ok() { [ -f "$deps/stamps/$1" ]; }
stamp() { mkdir -p "$deps/stamps"; touch "$deps/stamps/$1"; }

emcmake_build() {  # source-dir build-dir cmake-args...
  local src=$1 bld=$2; shift 2
  mkdir -p "$(dirname "$bld")"
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$bld.log" 2>&1 \
    || { tail -40 "$bld.log" >&2; exit 1; }
  cmake --build "$bld" -j "$jobs" >>"$bld.log" 2>&1 || { tail -40 "$bld.log" >&2; exit 1; }
  cmake --install "$bld" >>"$bld.log" 2>&1 || { tail -40 "$bld.log" >&2; exit 1; }
}

# One page, one thread: no mutexes. No WAL: its shared-memory index is an mmap, which the
# page's in-memory file system only copies, so two connections to one file (the progress
# and the event log) would not see each other's index; a rollback journal needs none.
sqlite_flags=(-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_WAL)
build_sqlite() {
  local v; v=$(version_of libsqlite3-dev)
  local key; key="sqlite3-$v-$(echo "${sqlite_flags[*]}" | md5sum | cut -c1-8)"
  stamp_ok "$key" && return
  echo "web-setup: SQLite $v"
  local src; src=$(fetch_source sqlite3 "$v")
  (cd "$src" && { [ -f sqlite3.c ] || { ./configure >/dev/null && make sqlite3.c >/dev/null; }; })
  mkdir -p "$prefix/lib" "$prefix/include"
  emcc -O2 -c "$src/sqlite3.c" -o "$deps/sqlite3.o" "${sqlite_flags[@]}"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/sqlite3.o"
  cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$prefix/include/"
  stamp "$key"
}

build_sdl2() {
  local v; v=$(version_of libsdl2-dev)
  stamp_ok "libsdl2-$v" && return
  echo "web-setup: SDL2 $v (a few minutes: mostly configure checks)"
  local src; src=$(fetch_source libsdl2 "$v")
  # Threads need SharedArrayBuffer, which a page served without special headers lacks.
  emcmake_build "$src" "$deps/build/sdl2" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  stamp "libsdl2-$v"
}

build_freetype() {
  local v; v=$(version_of libfreetype-dev)
  [ -n "$v" ] || v=$(version_of libfreetype6)
  stamp_ok "freetype-$v" && return
  echo "web-setup: freetype $v"
  local src; src=$(fetch_source freetype "$v")
  emcmake_build "$src" "$deps/build/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  stamp "freetype-$v"
}

build_sdl2_ttf() {
  local v; v=$(version_of libsdl2-ttf-dev)
  stamp_ok "libsdl2-ttf-$v" && return
  echo "web-setup: SDL2_ttf $v"
  local src; src=$(fetch_source libsdl2-ttf "$v")
  emcmake_build "$src" "$deps/build/sdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  stamp "libsdl2-ttf-$v"
}

build_sdl2_mixer() {
  local v; v=$(version_of libsdl2-mixer-dev)
  stamp_ok "libsdl2-mixer-$v" && return
  echo "web-setup: SDL2_mixer $v"
  local src; src=$(fetch_source libsdl2-mixer "$v")
  emcmake_build "$src" "$deps/build/sdl2-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVPACK=OFF
  stamp "libsdl2-mixer-$v"
}

build_sqlite
build_sdl2
build_freetype
build_sdl2_ttf
build_sdl2_mixer
echo "web-setup: libraries ready in $prefix"
