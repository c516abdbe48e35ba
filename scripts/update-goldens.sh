#!/usr/bin/env bash
# Redraws the golden frames under tests/golden/ on purpose, after a change of the look.
# Review the pictures (git diff shows which changed) before committing them.
# Environment: BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target stairhop
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The goldens are drawn with the build's own art, never a developer's override.
unset STAIRHOP_ART_DIR STAIRHOP_FONT STAIRHOP_FONT_BOLD
count=0
while read -r name args; do
  case "$name" in ''|'#'*) continue ;; esac
  # shellcheck disable=SC2086
  "$build/stairhop" shot $args "tests/golden/$name.png" >/dev/null
  count=$((count + 1))
done < tests/golden/shots.txt
echo "update-goldens: redrew $count frames in tests/golden/"
