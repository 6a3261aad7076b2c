#!/usr/bin/env bash
# Installs what is needed, builds Nimbrel and shows it at work on a shipped
# sample report.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${NIMBREL_BUILD_DIR:-$root/build}"
# Only the programs and their data: the tests are built by scripts/test.sh.
# A new build folder is configured without them, as their packages
# (scripts/setup.sh --tests) may be missing; one test.sh made keeps them.
configure=()
[ -f "$build/CMakeCache.txt" ] || configure=(-DNIMBREL_WITH_TESTS=OFF)
NIMBREL_BUILD_DIR="$build" NIMBREL_TARGETS="nimbrel nimbrel-cli nimbrel_data" \
  "$root/scripts/build.sh" "${configure[@]}"
cli="$build/bin/nimbrel-cli"
sample="$root/data/samples/KEET.TXT"
echo "== nimbrel-cli parse $sample"
"$cli" parse "$sample"

# Real signatures from the sample, made with default settings in a scratch
# settings folder: a signature folder the user configured never receives the
# sample's old weather. They land in the build tree's sigs/.
demo="$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-demo.XXXXXX")"
trap 'rm -rf "$demo"' EXIT
demo_cli() { env -u NIMBREL_APPDIR XDG_CONFIG_HOME="$demo/config" XDG_CACHE_HOME="$demo/cache" "$cli" "$@"; }
echo "== nimbrel-cli generate --report $sample"
written="$(demo_cli generate --report "$sample")"
echo "$written"
text_signature="$(grep '/SIG_nb_text\.txt$' <<<"$written")"
echo "== the text signature, $text_signature"
tr -d '\r' <"$text_signature"

# Then the program itself, with your own settings: the tray application on a
# desktop, the headless daemon without one.
bin="$build/bin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "== starting the tray application $bin/nimbrel $*"
  "$bin/nimbrel" "$@"
else
  echo "== no display: starting $bin/nimbrel-cli run (Ctrl+C ends it)"
  "$bin/nimbrel-cli" run
fi
