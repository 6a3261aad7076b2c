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
source "$here/desktop_lib.sh"

skip() { echo "SKIP: $*"; exit 77; }
need Xvfb dbus-run-session dbus-send
[ -x "$launcher" ] || skip "at-spi2-core is not installed"
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

own_session_bus "$@"
private_tmp "${NIMBREL_ATSPI_TEST_KEEP:-}"
start_xvfb 1280x1024x24 10

# The accessibility bus, as a desktop session starts it; the registry
# daemon comes up on it by activation.
"$launcher" --launch-immediately >"$tmp/atspi.log" 2>&1 &
pids+=($!)
bus_up() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
for _ in $(seq 100); do bus_up && break; sleep 0.1; done
bus_up || { cat "$tmp/atspi.log"; skip "the AT-SPI bus does not start here"; }

# An installation of its own, configured quietly.
private_installation app
# The station lists, templates and cookies the settings pages show, from
# beside the built program.
for file in nws_us.txt nws_int.txt cookies.txt templates; do
  cp -r "$(dirname "$app")/$file" "$tmp/app/" || { echo "FAIL: no $file beside $app"; exit 1; }
done
export QT_QPA_PLATFORM=xcb
configure_quietly "$cli"

QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >"$tmp/app.log" 2>&1 &
pids+=($!)

"$python" "$here/atspi_names.py"
status=$?
if [ "$status" != 0 ]; then
  echo "--- program output"
  cat "$tmp/app.log"
fi
exit "$status"
