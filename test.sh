#!/usr/bin/env bash
# Builds the debug and the sanitizer (asan) configurations and runs the whole test suite on
# both.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
cd "$ZELVARIN_ROOT"

for preset in debug asan; do
  echo "== $preset"
  cmake --preset "$preset" "${ZELVARIN_CMAKE_FLAGS[@]}"
  cmake --build --preset "$preset" -j "$ZELVARIN_JOBS"
  ctest --preset "$preset" -j "$ZELVARIN_JOBS"
done
