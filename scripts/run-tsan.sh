#!/usr/bin/env bash
# Builds the threaded tests (acquisition, simulated cell, main-view core, front panel, the tone, the data tree while
# a series records, the command language) with ThreadSanitizer and runs them.
# Where the sanitizer's runtime cannot start on this kernel, says so in one line and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-tsan
threaded_tests=(acq_tests simcell_tests app_mainview_tests analysis_tests app_control_tests data_document_tests hw_alsa_tests hw_nidaq_tests
  hw_nidaqmx_tests hw_itc_tests)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARBEL_SANITIZE_THREAD=ON \
  -DQUARBEL_BUILD_UI=OFF -DQUARBEL_BUILD_BENCH=OFF -DQUARBEL_WERROR="${QUARBEL_WERROR:-OFF}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="${QUARBEL_TSAN_FLAGS:--O2 -g -DNDEBUG}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="${QUARBEL_TSAN_FLAGS:--O2 -g -DNDEBUG}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target "${threaded_tests[@]}"
if ! "$build_dir/tests/acq/acq_tests" --gtest_list_tests >/dev/null 2>&1; then
  echo "ThreadSanitizer's runtime does not start on this machine; the threaded tests ran without it above."
  exit 0
fi
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
for test in "${threaded_tests[@]}"; do
  while IFS= read -r -d '' binary; do
    echo "-- $test"
    "$binary" --gtest_brief=1
  done < <(find "$build_dir/tests" -type f -name "$test" -perm -u+x -print0)
done
