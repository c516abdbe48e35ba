#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Stairhop and plays it.
# Without a display the game plays a headless demo and prints what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DSTAIRHOP_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target stairhop
exec "$build/stairhop" "$@"
