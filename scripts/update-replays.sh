#!/usr/bin/env bash
# Records the golden replays of tests/replays/ again, as listed in tests/replays/replays.txt.
# Run it on purpose after a change that alters how runs come out, and review the new files
# (`stairhop replay --info FILE`) as one reviews redrawn golden pictures. BUILD_DIR picks the
# build (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target stairhop -j "${BUILD_JOBS:-3}" >/dev/null
while read -r name stage seed bot shows; do
  case "$name" in '' | '#'*) continue ;; esac
  "$build/stairhop" play --headless --stage "$stage" --seed "$seed" --bot "$bot" \
    --record "tests/replays/$name.replay" >/dev/null
  echo "$name ($shows): $("$build/stairhop" replay --info "tests/replays/$name.replay" | tail -1)"
done <tests/replays/replays.txt
