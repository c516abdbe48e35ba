#!/usr/bin/env bash
# Measures the window on a virtual screen with a window manager, pinned to two cores:
#   start   wall ms per frame in the first two seconds of a run, per stage (the worst
#           frame, and how many frames took over 16.7 ms), with peak resident memory
#   idle    share of a core the process uses: at the lobby left alone, minimised, and
#           paused behind its overlay (minimised, then shown again)
#   first   wall ms to the first frame shown, with an empty shader cache and a warm one
#   memory  what the process holds once a stage runs: resident, anonymous, file-backed
#           and heap (from the game's own --stats line)
# Every figure is the median of RUNS runs with its range. Usage:
#   bash scripts/measure-window.sh [start|idle|first|memory|all]
# Environment: STAIRHOP (the binary, default build/stairhop), RUNS (default 5), CORES
# (default 0,1), STAGES (default "1 4 6 9 15 33"), SECONDS_EACH (idle: default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${STAIRHOP:-build/stairhop}")
runs=${RUNS:-5}
cores=${CORES:-0,1}
stages=${STAGES:-1 4 6 9 15 33}
each=${SECONDS_EACH:-6}
what=${1:-all}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_DATA_HOME="$work/data"

# "median [min-max]" of numbers on stdin, one per line.
summary() {
  sort -g | awk '{v[NR]=$1} END {if (!NR) {print "none"; exit} m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2;
    printf "%.2f [%.2f-%.2f]\n", m, v[1], v[NR]}'
}

# Runs "$@" on a virtual screen with openbox, so minimising and showing work as on a desktop.
on_screen() {
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; "$@"; rc=$?; kill $wm; exit $rc' _ "$@"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Share of one core used by process $1 over the next $2 seconds.
core_share() {
  local a b
  a=$(cpu_ticks "$1")
  sleep "$2"
  b=$(cpu_ticks "$1")
  awk -v a="$a" -v b="$b" -v s="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.4f\n", (b - a) / hz / s}'
}

measure_start() {
  echo "== frames in the first two seconds of a run (wall ms; 2 cores)"
  for stage in $stages; do
    : >"$work/max" && : >"$work/over" && : >"$work/peak"
    for _ in $(seq "$runs"); do
      on_screen taskset -c "$cores" "$bin" play --bot perfect --stage "$stage" --stats --frames 150 >"$work/out" 2>/dev/null || true
      line=$(grep frames_drawn "$work/out" | tail -1)
      jq -r '.start_wall_ms.max' <<<"$line" >>"$work/max"
      jq -r '.start_wall_ms.over_16_7' <<<"$line" >>"$work/over"
      jq -r '.memory_mb.peak' <<<"$line" >>"$work/peak"
    done
    echo "stage $stage: worst frame $(summary <"$work/max") ms; frames over 16.7 ms $(summary <"$work/over"); peak $(summary <"$work/peak") MB"
  done
}

measure_idle() {
  echo "== share of a core while nothing is played (2 cores, ${each} s each)"
  : >"$work/lobby" && : >"$work/min" && : >"$work/paused"
  for _ in $(seq "$runs"); do
    on_screen bash -c '
      taskset -c "$1" "$2" play >/dev/null 2>&1 & game=$!
      for _ in $(seq 50); do win=$(xdotool search --pid $game 2>/dev/null | head -1); [ -n "$win" ] && break; sleep 0.2; done
      sleep 2
      . "$3"
      core_share $game "$4" >>"$5/lobby"
      xdotool windowminimize "$win"; sleep 1
      xprop -id "$win" WM_STATE | grep -q Iconic || echo "the window manager did not minimise the window" >&2
      core_share $game "$4" >>"$5/min"
      xdotool windowmap "$win"; xdotool windowactivate "$win" 2>/dev/null || true; sleep 1
      core_share $game "$4" >>"$5/paused"
      kill $game; wait $game 2>/dev/null || true' _ "$cores" "$bin" "$work/fns" "$each" "$work"
  done
  echo "lobby left alone: $(summary <"$work/lobby") of a core"
  echo "minimised:        $(summary <"$work/min") of a core"
  echo "paused, shown:    $(summary <"$work/paused") of a core"
}

measure_first() {
  echo "== wall ms to the first lobby frame (2 cores)"
  : >"$work/cold" && : >"$work/warm"
  for _ in $(seq "$runs"); do
    cache=$(mktemp -d -p "$work")
    for kind in cold warm; do
      MESA_SHADER_CACHE_DIR="$cache" on_screen taskset -c "$cores" "$bin" play --frames 1 --stats >"$work/out" 2>/dev/null || true
      grep frames_drawn "$work/out" | tail -1 | jq -r '.startup_ms.first_frame' >>"$work/$kind"
    done
  done
  echo "cold shader cache: $(summary <"$work/cold") ms"
  echo "warm shader cache: $(summary <"$work/warm") ms"
}

measure_memory() {
  echo "== memory once stage 1 has run 600 frames (MB)"
  for key in resident anonymous file heap peak; do : >"$work/$key"; done
  for _ in $(seq "$runs"); do
    on_screen taskset -c "$cores" "$bin" play --bot perfect --stage 1 --stats --frames 600 >"$work/out" 2>/dev/null || true
    line=$(grep frames_drawn "$work/out" | tail -1)
    for key in resident anonymous file heap peak; do jq -r ".memory_mb.$key" <<<"$line" >>"$work/$key"; done
  done
  for key in peak resident anonymous file heap; do printf '%-9s %s\n' "$key" "$(summary <"$work/$key")"; done
}

declare -f cpu_ticks core_share >"$work/fns"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); binary: $bin"
case "$what" in
  start) measure_start ;;
  idle) measure_idle ;;
  first) measure_first ;;
  memory) measure_memory ;;
  all) measure_start; measure_idle; measure_first; measure_memory ;;
  *) echo "usage: $0 [start|idle|first|memory|all]" >&2; exit 2 ;;
esac
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
