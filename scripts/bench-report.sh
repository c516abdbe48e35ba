#!/usr/bin/env bash
# Times `stairhop sim --report` over every shipped stage, on one worker and on every core:
# wall time as a median with its range over REPEATS runs, peak memory (resident set) and the
# size of index.html. Environment: BUILD_DIR (default build), RUNS per stage and bot
# (default 286: the sim's 10,010 runs of 35 stages), BUFF_RUNS (default 10), REPEATS
# (default 3), JOBS_LIST (default "1 all").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-286}
buff_runs=${BUFF_RUNS:-10}
repeats=${REPEATS:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
command -v /usr/bin/time >/dev/null || { echo "bench-report: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

for jobs in ${JOBS_LIST:-1 all}; do
  jobs_arg=()
  [ "$jobs" != all ] && jobs_arg=(--jobs "$jobs")
  : > "$out/times"
  for _ in $(seq "$repeats"); do
    /usr/bin/time -f "%e %M" -o "$out/time" \
      "$build/stairhop" sim --report "$out/report" --runs "$runs" --buff-runs "$buff_runs" "${jobs_arg[@]}" > "$out/said"
    cat "$out/time" >> "$out/times"
  done
  sort -n "$out/times" | awk -v jobs="$jobs" -v said="$(cat "$out/said")" '
    { t[NR] = $1; if ($2 > mem) mem = $2 }
    END {
      printf "jobs %s: median %.2f s (range %.2f to %.2f s, %d runs), peak memory %.0f MiB\n",
             jobs, t[int((NR + 1) / 2)], t[1], t[NR], NR, mem / 1024
      print "  " said
    }'
done
echo "index.html: $(wc -c < "$out/report/index.html") bytes; with its CSV files: $(du -sk "$out/report" | cut -f1) KiB"
