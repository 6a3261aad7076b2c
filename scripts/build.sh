#!/usr/bin/env bash
# Configures and builds Nimbrel into build/ (or $NIMBREL_BUILD_DIR). Extra
# arguments go to the configure step; $NIMBREL_TARGETS, when set, names the
# targets to build instead of all of them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NIMBREL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${NIMBREL_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
targets=()
for target in ${NIMBREL_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
