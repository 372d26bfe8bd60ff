#!/usr/bin/env bash
# Configures and builds Quarbel in build/ (or the folder given as first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARBEL_WERROR="${QUARBEL_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
