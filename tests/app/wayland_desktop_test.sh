#!/usr/bin/env bash
# The built program on a real Wayland desktop: a headless sway with waybar's
# tray (a StatusNotifierItem host), on a session bus of its own, with Qt's
# native Wayland plugin:
#   wayland_desktop_test.sh <nimbrel> <nimbrel-cli> <serve_report> <report>
# sway refuses to run as root: as root the test runs as nobody, on copies of
# the programs in a folder of its own (the build tree may be closed to that
# user). Skips (77) only where a program it needs is not installed.
set -uo pipefail
source "$(dirname "$0")/desktop_lib.sh"

if [ -z "${NIMBREL_WAYLAND_TEST_INNER:-}" ]; then
  need sway swaymsg waybar wl-copy wl-paste weston-terminal dbus-run-session gdbus
  if ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
    echo "SKIP: Qt's Wayland plugin (qt6-wayland) is not installed"
    exit 77
  fi
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/bin"
  cp "$1" "$tmp/bin/nimbrel"
  cp "$2" "$tmp/bin/nimbrel-cli"
  # nimbrel-cli runs its Qt commands through a helper beside it.
  cp "$(dirname "$2")/nimbrel-cli-qt" "$tmp/bin/nimbrel-cli-qt"
  cp "$3" "$tmp/bin/serve_report"
  cp "$4" "$tmp/report.txt"
  # Under the sanitizers: what Qt keeps to the end is no leak of ours.
  cp "$(dirname "$0")/wayland_desktop_test.lsan.supp" "$tmp/lsan.supp"
  lsan="suppressions=$tmp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # Whole stacks, so the suppressions see the library a leak comes from.
  asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
  chmod 755 "$tmp" "$tmp/bin" "$tmp/bin/"*
  chmod 644 "$tmp/report.txt" "$tmp/lsan.supp"
  # The session bus and its services start in the test's own home; GTK's
  # accessibility bus is of no use here.
  inner=(env -i PATH=/usr/local/bin:/usr/bin:/bin NIMBREL_WAYLAND_TEST_INNER="$tmp" HOME="$tmp/work/home"
         NO_AT_BRIDGE=1 GTK_A11Y=none
         ASAN_OPTIONS="$asan" LSAN_OPTIONS="$lsan" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}"
         NIMBREL_WAYLAND_TEST_KEEP="${NIMBREL_WAYLAND_TEST_KEEP:-}"
         dbus-run-session -- bash "$0")
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$tmp/work/home"
    chown -R nobody:nogroup "$tmp/work"
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "${inner[@]}"
  else
    mkdir -p "$tmp/work/home"
    "${inner[@]}"
  fi
  status=$?
  [ -n "${NIMBREL_WAYLAND_TEST_KEEP:-}" ] && { trap - EXIT; echo "kept $tmp"; }
  exit "$status"
fi

# --- From here on: the unprivileged user, on the private session bus.
top="$NIMBREL_WAYLAND_TEST_INNER"
bin="$top/bin"
tmp="$top/work"
cleanup() {
  # Children first (the terminal's shell), so that each parent reaps its own.
  for pid in "${pids[@]}"; do
    for child in $(pgrep -P "$pid" 2>/dev/null); do kill "$child" 2>/dev/null; done
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
}
trap cleanup EXIT

private_installation app/templates

# A headless sway: no input devices, software rendering, no XWayland. A
# window that asks to be activated is focused when its workspace shows.
cat >"$tmp/sway.conf" <<'EOF'
output HEADLESS-1 resolution 1280x800
xwayland disable
focus_on_window_activation smart
EOF
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$tmp/sway.conf" >"$tmp/sway.log" 2>&1 &
pids+=($!)
wayland_up() { ls "$XDG_RUNTIME_DIR"/wayland-* >/dev/null 2>&1 && ls "$XDG_RUNTIME_DIR"/sway-ipc.* >/dev/null 2>&1; }
if ! wait_for 20 wayland_up; then
  echo "FAIL: sway did not start"; cat "$tmp/sway.log"; exit 1
fi
WAYLAND_DISPLAY="$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-* | grep -v '\.lock$' | head -n1)")"
SWAYSOCK="$(ls "$XDG_RUNTIME_DIR"/sway-ipc.* | head -n1)"
export WAYLAND_DISPLAY SWAYSOCK
wait_for 10 swaymsg -t get_version >/dev/null || { echo "FAIL: sway does not answer"; exit 1; }

# A configured installation whose start-up download, from a server on
# loopback, makes the signature at once; no boxes, no update check.
"$bin/serve_report" "$top/report.txt" >"$tmp/server.address" 2>"$tmp/server.log" &
pids+=($!)
wait_for 10 test -s "$tmp/server.address" || { echo "FAIL: the report server did not start"; exit 1; }
printf 'Currently %%WEATHER%% in %%CITYSTATE%%\r\n' >"$tmp/app/templates/nb_text.txt"
printf '<p>%%WEATHER%%</p>\r\n' >"$tmp/app/templates/nb_html.htm"
printf '{\\rtf1 %%WEATHER%%}\r\n' >"$tmp/app/templates/nb_rtf.rtf"
cli="$bin/nimbrel-cli"
"$cli" config set CityState "Portland, Oregon" >/dev/null
"$cli" config set StationID KPDX >/dev/null
"$cli" config set WeatherServiceAddress "$(head -n1 "$tmp/server.address")" >/dev/null
for value in StartMin AutoUpdate LaunchStartUp; do "$cli" config set-dword "$value" 0 >/dev/null; done
for value in SigOnStart ShowSigCopied ShowSigCreated; do "$cli" config set-dword "$value" 1 >/dev/null; done

export QT_QPA_PLATFORM=wayland
"$bin/nimbrel" /minimized >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
item="org.kde.StatusNotifierItem-$app_pid-1"
# Windows by app_id; the focused one through sway's own criteria.
nimbrel_windows() { swaymsg -t get_tree | grep -c '"app_id": "nimbrel"'; }
window_shown() { [ "$(nimbrel_windows)" -ge 1 ]; }
window_gone() { [ "$(nimbrel_windows)" -eq 0 ]; }
focused() { swaymsg "[app_id=\"$1\" con_id=__focused__] nop" >/dev/null 2>&1; }

signature_file="$tmp/app/sigs/SIG_nb_default.txt"
wait_for 20 test -s "$signature_file" || {
  fail "the start-up download made no text signature"
  grim "$tmp/start.png" 2>/dev/null
}
# No tray yet: the window waits on screen (sway has no minimized state).
wait_for 20 window_shown || fail "without a tray the window is not on screen"

# waybar's tray comes up (it is also the StatusNotifierWatcher): the window
# that waited goes into it.
cat >"$tmp/waybar.json" <<'EOF'
{ "layer": "top", "position": "top", "height": 24, "modules-right": ["tray"], "tray": { "spacing": 4 } }
EOF
waybar -c "$tmp/waybar.json" >"$tmp/waybar.log" 2>&1 &
pids+=($!)
host_up() { watcher_property IsStatusNotifierHostRegistered | grep -q true; }
wait_for 20 host_up || { echo "FAIL: waybar's tray did not come up"; cat "$tmp/waybar.log"; exit 1; }

wait_for 20 item_listed || fail "waybar's watcher does not list the icon"
wait_for 10 window_gone || fail "the window that waited did not go into the tray"

# The clipboard from the tray, with no window of the program on screen,
# after another program had put its text there.
wl-copy "something older"
wait_for 5 bash -c '[ "$(wl-paste -n 2>/dev/null)" = "something older" ]' || fail "wl-copy did not take the clipboard"
click_item "Copy Sig to Clipboard"
expected="$(cat "$signature_file")"
clipboard_is_signature() { [ "$(wl-paste -n 2>/dev/null)" = "$expected" ]; }
wait_for 5 clipboard_is_signature || fail "the tray's copy did not reach the clipboard: $(wl-paste -n 2>&1)"
sleep 1
clipboard_is_signature || fail "the signature did not stay on the clipboard"
window_gone || fail "the copy left a window on screen"

# A second start brings the window forward over a terminal that has the
# focus, and ends with 0.
click_item "Show Window"
wait_for 10 window_shown || fail "Show Window did not show the window"
weston-terminal >"$tmp/terminal.log" 2>&1 &
pids+=($!)
wait_for 20 focused org.freedesktop.weston.wayland-terminal || wait_for 1 bash -c \
  "swaymsg -t get_tree | grep -q weston" || fail "weston-terminal did not come up"
focused nimbrel && fail "the terminal did not take the focus"
"$bin/nimbrel" >"$tmp/second.log" 2>&1
second=$?
[ "$second" -eq 0 ] || fail "the second start ended with $second"
wait_for 10 focused nimbrel || fail "the second start did not bring the window forward"
grep -q "come forward with an activation token" "$tmp/app.log" || fail "the second start passed no token"

# A click on the icon brings the covered window forward as well.
swaymsg '[app_id="org.freedesktop.weston.wayland-terminal"] focus' >/dev/null 2>&1
wait_for 5 focused org.freedesktop.weston.wayland-terminal || fail "the terminal did not take the focus back"
gdbus call --session -d "$item" -o /StatusNotifierItem -m org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
wait_for 10 focused nimbrel || fail "a click on the icon did not bring the window forward"

# The close box hides the window; the program stays in the tray.
swaymsg '[app_id="nimbrel"] kill' >/dev/null
wait_for 10 window_gone || fail "the close box did not hide the window"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the close box ended the program"
item_listed || fail "after the close box the icon is not in the tray"

# ends_with_0 WHAT: the program ($app_pid) ends within 10 s, with 0.
ends_with_0() {
  local code
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "$1 did not end the program"
  else
    wait "$app_pid"; code=$?
    [ "$code" -eq 0 ] || fail "$1 ended the program with $code"
  fi
}

# Exit from the tray ends with 0.
click_item "Exit"
ends_with_0 Exit

# The session's end: SIGTERM ends the program with 0, window shown or not.
"$bin/nimbrel" >"$tmp/app2.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_for 20 window_shown || fail "the program did not start again"
kill -TERM "$app_pid"
ends_with_0 SIGTERM

if [ "$failures" -ne 0 ]; then
  command -v grim >/dev/null && grim "$tmp/screen.png" 2>/dev/null && echo "screenshot: $tmp/screen.png"
  for log in app second app2 sway waybar; do echo "--- $log.log"; tail -n 40 "$tmp/$log.log" 2>/dev/null; done
  exit 1
fi
echo "PASS"
