#!/usr/bin/env bash
# The names a screen reader reads, through the real AT-SPI bus: the built
# program on a private X server and session bus with QT_ACCESSIBILITY=1,
# read with pyatspi as Orca reads it (tests/app/atspi_names.py).
#   atspi_names_test.sh <nimbrel> <nimbrel-cli>
# Skips (77) only where a program it needs is not installed or the AT-SPI
# bus cannot be started on the private session bus.
set -uo pipefail
app="$1" cli="$2"
here="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher

skip() { echo "SKIP: $*"; exit 77; }
for program in Xvfb dbus-run-session dbus-send; do
  command -v "$program" >/dev/null 2>&1 || skip "$program is not installed"
done
[ -x "$launcher" ] || skip "at-spi2-core is not installed"
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

# Everything runs on a session bus of its own.
if [ -z "${NIMBREL_ATSPI_TEST_BUS:-}" ]; then
  exec env NIMBREL_ATSPI_TEST_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

pids=()
tmp="$(mktemp -d)"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${NIMBREL_ATSPI_TEST_KEEP:-}" ] && echo "kept $tmp" || rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 >"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"
[ "$DISPLAY" != ":" ] || { echo "FAIL: Xvfb did not start"; exit 1; }

# The accessibility bus, as a desktop session starts it; the registry
# daemon comes up on it by activation.
"$launcher" --launch-immediately >"$tmp/atspi.log" 2>&1 &
pids+=($!)
bus_up() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
for _ in $(seq 100); do bus_up && break; sleep 0.1; done
bus_up || { cat "$tmp/atspi.log"; skip "the AT-SPI bus does not start here"; }

# An installation of its own: configured, no download at the start, no
# update check, so the program asks nothing and fetches nothing.
for folder in home config data cache run app; do mkdir -p "$tmp/$folder"; done
chmod 700 "$tmp/run"
# The station lists, templates and cookies the settings pages show, from
# beside the built program.
for file in nws_us.txt nws_int.txt cookies.txt templates; do
  cp -r "$(dirname "$app")/$file" "$tmp/app/" || { echo "FAIL: no $file beside $app"; exit 1; }
done
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/run" NIMBREL_APPDIR="$tmp/app" QT_QPA_PLATFORM=xcb
"$cli" config set CityState "Portland, Oregon" >/dev/null
for value in StartMin SigOnStart AutoUpdate LaunchStartUp; do "$cli" config set-dword "$value" 0 >/dev/null; done

QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >"$tmp/app.log" 2>&1 &
pids+=($!)

"$python" "$here/atspi_names.py"
status=$?
if [ "$status" != 0 ]; then
  echo "--- program output"
  cat "$tmp/app.log"
fi
exit "$status"
