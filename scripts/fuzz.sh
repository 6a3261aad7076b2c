#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or
# $NIMBREL_FUZZ_BUILD_DIR) and runs each for SECONDS (default 60), starting
# from its seeds in tests/fuzz/corpus/<target>/. Inputs that break a target
# are kept in <build>/fuzz-findings/<target>/.
#
#   scripts/fuzz.sh [--tolerate-known] [SECONDS] [TARGET...]
#
# --tolerate-known only reports, instead of failing on, the invariants named
# in tests/fuzz/known-faults.txt: faults already known and being fixed. CI
# uses it; by hand, leave it out to see them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tolerate=0
if [ "${1:-}" = "--tolerate-known" ]; then
  tolerate=1
  shift
fi
seconds="${1:-60}"
shift || true
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [--tolerate-known] [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh" --fuzz
build="${NIMBREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
if grep -qx 'NIMBREL_WITH_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  # A build configured for fuzzing already (CI's sanitizer build): its options stay.
  NIMBREL_BUILD_DIR="$build" NIMBREL_TARGETS=nimbrel_fuzz "$root/scripts/build.sh"
else
  CC=clang CXX=clang++ NIMBREL_BUILD_DIR="$build" NIMBREL_TARGETS=nimbrel_fuzz \
    "$root/scripts/build.sh" -DNIMBREL_WITH_FUZZ=ON -DNIMBREL_WITH_GUI=OFF -DNIMBREL_WITH_TESTS=OFF
fi

if [ "$tolerate" = 1 ]; then
  NIMBREL_FUZZ_KNOWN_FAULTS="$(sed 's/#.*//' "$root/tests/fuzz/known-faults.txt" | xargs)"
  export NIMBREL_FUZZ_KNOWN_FAULTS
  echo "tolerated known faults: ${NIMBREL_FUZZ_KNOWN_FAULTS:-none}"
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$exe")")
  done
fi

# The targets write signatures and station lists: keep them off the real
# home, in a scratch folder that goes away; in memory when possible, as every
# signature run flushes its file system.
scratch_parent="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch_parent=/dev/shm
fi
scratch="$(mktemp -d "$scratch_parent/nimbrel-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

failed=()
for target in "${targets[@]}"; do
  corpus="$scratch/corpus-$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  if [ -d "$root/tests/fuzz/corpus/$target" ]; then
    cp "$root/tests/fuzz/corpus/$target"/* "$corpus"/
  fi
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=1 >"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    failed+=("$target")
  else
    grep -aE '^(stat::number_of_executed_units|known fault seen)' "$scratch/$target.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $build/fuzz-findings/)" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets passed"
