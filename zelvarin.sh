#!/usr/bin/env bash
# Builds Zelvarin (release) if needed and runs it with the given arguments in the caller's
# current directory.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

(
  cd "$ZELVARIN_ROOT"
  cmake --preset release "${ZELVARIN_CMAKE_FLAGS[@]}" >/dev/null
  cmake --build --preset release --target zelvarin -j "$ZELVARIN_JOBS" >/dev/null
) >&2

exec "$ZELVARIN_ROOT/build/release/src/zelvarin" "$@"
