#!/usr/bin/env bash
# How the simulator scales with its workers: `stairhop sim` plays every shipped stage RUNS
# times with 1 worker and with JOBS workers, REPS times each, and the report gives the
# process CPU per run and the wall time (medians with their ranges), the CPU growth from
# one worker to JOBS and the speed-up. It also checks that both reports are the same.
#
# Usage: bash bench/sim-scaling.sh [BUILD_DIR]
# Environment: JOBS (default: every core), RUNS (runs per stage, default 50), REPS (default 5).
# Other work on the machine inflates CPU per run at many workers: note the load it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc)}
runs=${RUNS:-50}
reps=${REPS:-5}
[ -x "$build/stairhop" ] || { echo "sim-scaling: $build/stairhop is missing; build first" >&2; exit 1; }
command -v python3 >/dev/null || { echo "sim-scaling: needs python3 (bash scripts/setup.sh)" >&2; exit 1; }
echo "sim-scaling: load before $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$build/stairhop" "$jobs" "$runs" "$reps" <<'EOF'
import os, statistics, subprocess, sys, time

binary, jobs, runs, reps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])

def sim(workers):
    before = os.times()
    start = time.monotonic()
    out = subprocess.run([binary, "sim", "--runs", str(runs), "--jobs", str(workers), "--format", "csv"],
                         check=True, capture_output=True, text=True).stdout
    wall = time.monotonic() - start
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    played = runs * (len(out.strip().splitlines()) - 1)
    return out, cpu * 1000.0 / played, wall

results, reports = {}, {}
for rep in range(reps):
    for workers in (1, jobs):
        out, cpu, wall = sim(workers)
        results.setdefault(workers, []).append((cpu, wall))
        reports.setdefault(workers, set()).add(out)

def span(values, unit):
    return f"{statistics.median(values):.3f} {unit} [{min(values):.3f}-{max(values):.3f}]"

for workers in (1, jobs):
    cpus = [c for c, _ in results[workers]]
    walls = [w for _, w in results[workers]]
    print(f"{workers:>3} workers: CPU per run {span(cpus, 'ms')}, wall {span(walls, 's')}")
one = statistics.median(c for c, _ in results[1])
many = statistics.median(c for c, _ in results[jobs])
speed = statistics.median(w for _, w in results[1]) / statistics.median(w for _, w in results[jobs])
print(f"CPU per run at {jobs} workers: {many / one:.2f}x one worker's; wall speed-up {speed:.1f}x")
same = len(reports[1] | reports[jobs]) == 1
print("reports: the same for every worker count" if same else "reports: DIFFER between worker counts")
sys.exit(0 if same else 1)
EOF
echo "sim-scaling: load after $(cut -d' ' -f1-3 /proc/loadavg)" >&2
