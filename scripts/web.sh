#!/usr/bin/env bash
# Builds the browser version into build-web/ and serves it on 127.0.0.1 (gzip and a static
# host's caching headers), printing its address on one line. Sets up the toolchain from
# Debian packages first (scripts/web-setup.sh); the pictures and sound clips come from the
# native build's tools (build/).
# Usage: bash scripts/web.sh [--no-serve] [--port N]
# Environment: WEB_BUILD_DIR (default build-web), BUILD_DIR (native, default build), WEB_JOBS,
# WEB_DEPS_DIR (default build-web-deps).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port) port=$2; shift ;;
    *) echo "web.sh: unknown option $1 (expected --no-serve or --port N)" >&2; exit 2 ;;
  esac
  shift
done
jobs=${WEB_JOBS:-$(nproc)}
native=${BUILD_DIR:-build}
web=${WEB_BUILD_DIR:-build-web}
deps=${WEB_DEPS_DIR:-$PWD/build-web-deps}

bash scripts/setup.sh >&2
WEB_JOBS=$jobs WEB_DEPS_DIR=$deps bash scripts/web-setup.sh >&2
export NODE_PATH=/usr/share/nodejs

# The art and the sound clips are made by host programs: only those targets of the native build.
[ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja >&2
cmake --build "$native" -j "$jobs" --target stairhop_art stairhop_sound >&2

emcmake cmake -S . -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTAIRHOP_WEB_DEPS="$deps/prefix" -DSTAIRHOP_NATIVE_BUILD="$(cd "$native" && pwd)" >/dev/null
cmake --build "$web" -j "$jobs" >&2

if [ "$serve" = 1 ]; then
  exec python3 web/serve.py "$web" --port "$port"
fi
