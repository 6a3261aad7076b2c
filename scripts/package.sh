#!/usr/bin/env bash
# Builds Nimbrel for packaging into build-package/ (or
# $NIMBREL_PACKAGE_BUILD_DIR) and makes the Debian package
# nimbrel_VERSION_ARCH.deb there; prints its path on standard output, and
# the build's progress on standard error. Extra arguments go to the
# configure step.
#
# The package's build has no tests and no update check of the program's own:
# a distribution's package is updated by its package manager. ccache (see
# scripts/build.sh) shares what it compiles with the other build folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NIMBREL_PACKAGE_BUILD_DIR:-$root/build-package}"
"$root/scripts/setup.sh" --package
NIMBREL_BUILD_DIR="$build" "$root/scripts/build.sh" \
  -DNIMBREL_WITH_TESTS=OFF -DNIMBREL_WITH_UPDATE_CHECK=OFF "$@" >&2
rm -f "$build"/nimbrel_*.deb
(cd "$build" && cpack -G DEB) >&2
ls "$build"/nimbrel_*.deb
