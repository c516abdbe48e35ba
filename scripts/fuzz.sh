#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in build-fuzz) and runs each on its seed corpus for
# the given number of seconds (default 20). New inputs that widen coverage are kept in
# build-fuzz/corpus/<target>; a crash leaves its input in build-fuzz/crashes/<target> and
# fails the script. Environment: FUZZ_BUILD_DIR (default build-fuzz), BUILD_JOBS (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")
# -O1 -g1: fast enough to fuzz, line numbers in a crash's report, and a quick build.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DSTAIRHOP_FUZZ=ON -DSTAIRHOP_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "${BUILD_JOBS:-6}"

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{SheetTextFuzz,JsonMapperFuzz,TableImportFuzz,StoredValuesFuzz,CommandLineFuzz,ReplayReaderFuzz}
cp assets/tables/*.tsv "$seeds/SheetTextFuzz/"
cp assets/data/*.json "$seeds/JsonMapperFuzz/"
# Table import: the first byte picks table, format and key rewrite (see fuzz/TableImportFuzz.cpp).
i=0
for t in TableStage TableCharacter TableBuff; do
  printf "\\$(printf '%03o' $i)" | cat - "assets/tables/$t.tsv" >"$seeds/TableImportFuzz/$t.tsv"
  printf "\\$(printf '%03o' $((i + 3)))" | cat - "assets/data/${t}Asset.json" >"$seeds/TableImportFuzz/$t.json"
  i=$((i + 1))
done
# Stored values: a preference file the program wrote with every key of the game.
cp fuzz/seeds/StoredValuesFuzz/* "$seeds/StoredValuesFuzz/"
# Replays: the golden runs of every stage mode.
cp tests/replays/*.replay "$seeds/ReplayReaderFuzz/"
# Command lines: arguments separated by NUL bytes.
n=0
while IFS= read -r line; do
  n=$((n + 1))
  printf '%s' "$line" | tr ' ' '\0' >"$seeds/CommandLineFuzz/args-$n"
done <<'ARGS'
profile show --json
profile set gold 500
profile set freeze:2 9
profile --profile p set inventory 35
table parse assets/tables/TableStage.tsv
table import --kind buff --parse json --naming snake-to-camel x.json
sim --stages 1-3 --runs 2 --format csv
play --headless --stage 4 --seed 9 --bot human
road --stage 2 --to 40
replay --info --json tests/replays/race-knockback.replay
--version
ARGS

# Every saved regression case seeds its target too.
for target in SheetTextFuzz JsonMapperFuzz TableImportFuzz StoredValuesFuzz CommandLineFuzz ReplayReaderFuzz; do
  cp tests/fuzz-cases/$target/* "$seeds/$target/" 2>/dev/null || true
done

failed=0
for target in SheetTextFuzz JsonMapperFuzz TableImportFuzz StoredValuesFuzz CommandLineFuzz ReplayReaderFuzz; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/$target" "$corpus" "$seeds/$target" -max_total_time="$seconds" \
       -artifact_prefix="$crashes/" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       >"$build/$target.log" 2>&1; then
    echo "fuzz: $target found a crash; see $build/$target.log and $crashes" >&2
    tail -40 "$build/$target.log" >&2
    failed=1
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/$target.log" | tr '\n' ' ' || true
    echo
  fi
done
exit $failed
