#!/usr/bin/env bash
# Installs what is needed, builds Nimbrel with its tests and runs every test.
# Extra arguments go to the configure step, e.g. -DNIMBREL_WITH_ASAN=ON with
# NIMBREL_BUILD_DIR=build-asan for the sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --tests

# The core stays free of Qt: no Qt header below the shell but in platform/qt.
if grep -rnE --exclude-dir=qt '#include *<Q[A-Za-z]' "$root"/core "$root"/platform "$root"/weather \
     "$root"/signature "$root"/designer "$root"/mailclients 2>/dev/null; then
  echo "error: the core includes Qt headers (above)" >&2
  exit 1
fi

# Every dependency points down: a folder includes nothing from those it may
# not use (core at the bottom, platform implementing its ports, the
# subsystems above, cli and app on top).
layers=(
  "core:platform|weather|signature|designer|mailclients|cli|app"
  "platform:weather|signature|designer|mailclients|cli|app"
  "weather:signature|designer|mailclients|cli|app"
  "signature:designer|mailclients|cli|app"
  "designer:mailclients|cli|app"
  "mailclients:weather|signature|designer|cli|app"
)
for layer in "${layers[@]}"; do
  folder="${layer%%:*}"
  if grep -rnE "#include *\"(${layer#*:})/" "$root/$folder" 2>/dev/null; then
    echo "error: $folder/ includes from a folder above it (above)" >&2
    exit 1
  fi
done

export NIMBREL_BUILD_DIR="${NIMBREL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DNIMBREL_WITH_TESTS=ON "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$NIMBREL_BUILD_DIR" --output-on-failure -j"${NIMBREL_JOBS:-$(nproc)}" --timeout 300
