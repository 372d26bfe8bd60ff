#!/usr/bin/env bash
# Fails when a tracked C++ source is not formatted as the project's .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run -Werror
