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
# subsystems above, the Qt adapters, the runtime that wires them, cli and app
# on top). The fast check; the build enforces the same through each target's
# view of the tree (cmake/NimbrelLayers.cmake, proved by tests/layers).
adapters="platform/qt|platform/wayland"
layers=(
  "core:platform|weather|signature|designer|mailclients|runtime|cli|app"
  "platform:$adapters|weather|signature|designer|mailclients|runtime|cli|app"
  "weather:$adapters|signature|designer|mailclients|runtime|cli|app"
  "signature:$adapters|designer|mailclients|runtime|cli|app"
  "designer:$adapters|mailclients|runtime|cli|app"
  "mailclients:$adapters|weather|signature|designer|runtime|cli|app"
  "platform/qt:platform/wayland|weather|signature|designer|mailclients|runtime|cli|app"
  "platform/wayland:platform/qt|weather|signature|designer|mailclients|runtime|cli|app"
  "runtime:platform/wayland|cli|app"
  "cli:platform/wayland|app"
  "app:cli"
)
for layer in "${layers[@]}"; do
  folder="${layer%%:*}"
  # platform/qt and platform/wayland are layers of their own above platform.
  exclude=()
  [ "$folder" = platform ] && exclude=(--exclude-dir=qt --exclude-dir=wayland)
  if grep -rnE "${exclude[@]}" "#include *\"(${layer#*:})/" "$root/$folder" 2>/dev/null; then
    echo "error: $folder/ includes from a folder above it (above)" >&2
    exit 1
  fi
done

export NIMBREL_BUILD_DIR="${NIMBREL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DNIMBREL_WITH_TESTS=ON "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$NIMBREL_BUILD_DIR" --output-on-failure -j"${NIMBREL_JOBS:-$(nproc)}" --timeout 300
