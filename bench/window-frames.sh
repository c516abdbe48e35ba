#!/usr/bin/env bash
# Frame times of the game in a window, as a player's machine with a software renderer sees
# them: the perfect bot plays each stage in a window under a virtual screen (Mesa's
# llvmpipe), pinned to a few cores, and `play --stats` reports the process CPU per frame
# over collect + draw + swap, for play and for the result screen apart. Each stage is
# played REPS times per window size; the report gives medians of the runs' p50 and p99
# with their ranges, and each median as a multiple of the floor: a frame that only clears
# the window and draws one triangle (BM_DesktopFloorFrame), measured the same way.
#
# Usage: bash bench/window-frames.sh [BUILD_DIR]
#        bash bench/window-frames.sh --summary RAW_FILE   (the report of an earlier run's lines)
# Environment: STAGES (default "1 4 6 9 15 33"), SIZES (default "540x960 1280x720"),
#   REPS (default 5), CORES (taskset list, default 0,1), OUT (a file for the raw lines).
# A stage takes its real play time (15 to 60 s a run): the defaults take about half an hour.
set -euo pipefail
cd "$(dirname "$0")/.."
summary_only=
if [ "${1:-}" = --summary ]; then
  summary_only=1
  raw=${2:?the raw lines of an earlier run}
fi
build=${1:-build}
stages=${STAGES:-1 4 6 9 15 33}
sizes=${SIZES:-540x960 1280x720}
reps=${REPS:-5}
cores=${CORES:-0,1}
[ -n "$summary_only" ] || raw=${OUT:-$(mktemp)}
[ -n "$summary_only" ] || for tool in "$build/stairhop" "$build/stairhop_bench"; do
  [ -x "$tool" ] || { echo "window-frames: $tool is missing; build first (cmake --build $build)" >&2; exit 1; }
done
command -v python3 >/dev/null || { echo "window-frames: needs python3 (bash scripts/setup.sh)" >&2; exit 1; }

if [ -z "$summary_only" ]; then
export SDL_AUDIODRIVER=dummy
# A virtual screen when there is one to start, else SDL's offscreen driver (no swap to a screen).
if command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24")
else
  display=()
  export SDL_VIDEODRIVER=offscreen
fi
pinned() { taskset -c "$cores" "${display[@]}" "$@"; }

echo "window-frames: cores $cores, load $(cut -d' ' -f1-3 /proc/loadavg), raw lines in $raw" >&2
: > "$raw"
for size in $sizes; do
  w=${size%x*} h=${size#*x}
  floor=$(pinned "$build/stairhop_bench" --benchmark_filter="BM_DesktopFloorFrame/w:$w/h:$h/" \
    --benchmark_repetitions="$reps" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys,statistics as s; r=[b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type")=="iteration"]; print(s.median(r) if r else 0)')
  echo "floor $size $floor" >> "$raw"
  for stage in $stages; do
    for rep in $(seq "$reps"); do
      line=$(pinned "$build/stairhop" play --bot perfect --stage "$stage" --size "$size" --stats --no-analytics 2>/dev/null | tail -1)
      echo "run $size $stage $rep $line" >> "$raw"
      echo "window-frames: $size stage $stage run $rep done" >&2
    done
  done
done
fi

python3 - "$raw" <<'EOF'
import json, statistics, sys

floors, runs = {}, {}
for line in open(sys.argv[1]):
    parts = line.split(" ", 4)
    if parts[0] == "floor":
        floors[parts[1]] = float(parts[2])
    elif parts[0] == "run":
        try:
            stats = json.loads(parts[4])
        except (IndexError, ValueError):
            print(f"window-frames: stage {parts[2]} at {parts[1]} run {parts[3]} printed no stats", file=sys.stderr)
            continue
        runs.setdefault((parts[1], int(parts[2])), []).append(stats)

def cell(values, floor):
    if not values:
        return "-"
    m = statistics.median(values)
    times = f" ({m / floor:.1f}x)" if floor > 0 else ""
    return f"{m:.2f} [{min(values):.2f}-{max(values):.2f}]{times}"

print("CPU ms per frame (collect + draw + swap): median of the runs [range], x the floor frame")
print(f"{'size':>9} {'stage':>5} {'runs':>4}  {'play p50':<22} {'play p99':<22} {'result p50':<22} {'result p99':<22}")
for size in floors:
    floor = floors[size]
    print(f"{size:>9} floor {floor:.3f} ms")
    for (s, stage), rs in sorted((k, v) for k, v in runs.items() if k[0] == size):
        # A stage whose run ends without a result screen to wait on has no result frames.
        timed = lambda r, key: key in r and (key != "result_draw_ms" or r.get("result_frames", 0) > 0)
        col = lambda key, p: cell([r[key][p] for r in rs if timed(r, key)], floor)
        print(f"{size:>9} {stage:>5} {len(rs):>4}  {col('play_draw_ms', 'p50'):<22} {col('play_draw_ms', 'p99'):<22} "
              f"{col('result_draw_ms', 'p50'):<22} {col('result_draw_ms', 'p99'):<22}")
EOF
