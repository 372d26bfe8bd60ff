#!/usr/bin/env bash
# Sets up, builds and runs every test (core tests with the fake host, UI tests offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
