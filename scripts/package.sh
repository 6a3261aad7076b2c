#!/usr/bin/env bash
# Builds Nimbrel into build/ (or $NIMBREL_BUILD_DIR) and makes the Debian
# package nimbrel_VERSION_ARCH.deb there; prints its path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NIMBREL_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" --package
NIMBREL_BUILD_DIR="$build" "$root/scripts/build.sh" "$@" >/dev/null
rm -f "$build"/nimbrel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/nimbrel_*.deb
