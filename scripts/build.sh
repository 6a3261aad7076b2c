#!/usr/bin/env bash
# Configures and builds Nimbrel into build/ (or $NIMBREL_BUILD_DIR). Extra
# arguments go to the configure step; $NIMBREL_TARGETS, when set, names the
# targets to build instead of all of them; $NIMBREL_JOBS the number of
# parallel jobs (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NIMBREL_BUILD_DIR:-$root/build}"
launcher=()
# A compiler cache, when the machine has one, makes rebuilds of other trees cheap.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths below the source tree count as relative, so a fresh clone (CI)
  # and other build folders reuse what was compiled before.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${NIMBREL_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${NIMBREL_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j"${NIMBREL_JOBS:-$(nproc)}" "${targets[@]}"
