#!/usr/bin/env bash
# Installs what is needed, builds Nimbrel with its tests and runs every test.
# Extra arguments go to the configure step, e.g. -DNIMBREL_WITH_ASAN=ON with
# NIMBREL_BUILD_DIR=build-asan for the sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

# The core stays free of Qt: no Qt header below the shell.
if grep -rnE '#include *<Q[A-Za-z]' "$root"/core "$root"/weather "$root"/signature "$root"/designer \
     "$root"/mailclients 2>/dev/null; then
  echo "error: the core includes Qt headers (above)" >&2
  exit 1
fi

export NIMBREL_BUILD_DIR="${NIMBREL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DNIMBREL_WITH_TESTS=ON "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$NIMBREL_BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300
