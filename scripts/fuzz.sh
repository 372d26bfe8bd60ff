#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (core libraries only, in build-fuzz/) and runs each for a
# bounded time, starting from seeds that the readers' own writers produce. Fails on any crash, hang, leak,
# oversized allocation or broken read-back; the input that found it is kept in build-fuzz/fuzz-findings/.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 60; runs as many targets at once as there are CPUs)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build_dir=build-fuzz
jobs="$(nproc)"

bash scripts/setup.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUARBEL_FUZZ=ON -DQUARBEL_BUILD_UI=OFF -DQUARBEL_BUILD_TESTS=OFF -DQUARBEL_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="${QUARBEL_FUZZ_FLAGS:--O2 -g -DNDEBUG}" >/dev/null
cmake --build "$build_dir" --target quarbel_fuzz --parallel "$jobs"

seeds="$build_dir/fuzz-seeds"
corpus="$build_dir/fuzz-corpus"  # grows from run to run on a developer's machine
findings="$build_dir/fuzz-findings"
logs="$build_dir/fuzz-logs"
rm -rf "$seeds" "$findings" "$logs"
mkdir -p "$corpus" "$findings" "$logs"
"$build_dir/fuzz/quarbel_fuzz_seeds" "$seeds" resources/examples

# One target: name, binary, longest input, dictionary ("-" for none). Exit status as libFuzzer's.
run_target() {
  local name="$1" binary="$2" max_len="$3" dict="$4"
  local options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=1536 -malloc_limit_mb=256
    -print_final_stats=1 -artifact_prefix="$findings/$name-")
  [ "$dict" != "-" ] && options+=(-dict="$dict")
  mkdir -p "$corpus/$name" "$seeds/$name"
  "$binary" "${options[@]}" "$corpus/$name" "$seeds/$name" >"$logs/$name.log" 2>&1
}

declare -A running=()  # pid -> target
failed=()
# Waits for any running target to end and reports it.
finish_one() {
  local pid status=0
  wait -n -p pid || status=$?
  local name="${running[$pid]}"
  unset "running[$pid]"
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$logs/$name.log" || echo done)"
  else
    failed+=("$name")
    echo "fuzz $name: FAILED (status $status)" >&2
    tail -n 60 "$logs/$name.log" >&2
  fi
}

echo "== fuzzing each target for $seconds s, $jobs at a time =="
while read -r name binary max_len dict || [ -n "${name:-}" ]; do
  [ -z "$name" ] && continue
  [ "${#running[@]}" -ge "$jobs" ] && finish_one
  run_target "$name" "$binary" "$max_len" "$dict" &
  running[$!]="$name"
done <"$build_dir/fuzz/targets.txt"
while [ "${#running[@]}" -gt 0 ]; do finish_one; done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}; inputs in $findings (rerun one: <binary> <input>)" >&2
  exit 1
fi
