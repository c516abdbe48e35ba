#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Stairhop and runs every test.
# Environment: BUILD_DIR (default build), STAIRHOP_WERROR=ON, STAIRHOP_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja \
  -DSTAIRHOP_WERROR="${STAIRHOP_WERROR:-OFF}" -DSTAIRHOP_SANITIZE="${STAIRHOP_SANITIZE:-OFF}" \
  -DSTAIRHOP_BENCH="${STAIRHOP_BENCH:-ON}" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300
"$build/stairhop" table check assets/tables
