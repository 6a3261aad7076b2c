#!/usr/bin/env bash
# The built program with real trays from Debian, on a private X server and
# session bus:
#   tray_hosts_test.sh <nimbrel> <nimbrel-cli> sni|xembed
# sni:    status-notifier-watcher and gtk-sni-tray-standalone, started after
#         the program, killed and started again.
# xembed: trayer, the same way.
# Skips (77) only where one of those programs is not installed.
set -uo pipefail
app="$1" cli="$2" mode="$3"
source "$(dirname "$0")/desktop_lib.sh"

need Xvfb dbus-run-session gdbus xwininfo xprop
case "$mode" in
  sni) need status-notifier-watcher gtk-sni-tray-standalone ;;
  xembed) need trayer ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

own_session_bus "$@"
private_tmp "${NIMBREL_TRAY_TEST_KEEP:-}"
start_xvfb 640x480x24 5

# An installation of its own, configured quietly.
private_installation app/templates
printf '<p>%%WEATHER%%</p>\r\n' >"$tmp/app/templates/nb_html.htm"
export QT_QPA_PLATFORM=xcb
configure_quietly "$cli"

# The main window by its title; the tray icon's window is called "Nimbrel".
window_id() { xwininfo -root -tree 2>/dev/null | awk '/^ *0x[0-9a-f]+ "Nimbrel v/ { print $1; exit }'; }
# Mapped: on screen or, without a window manager, minimized in place.
window_mapped() { local id; id="$(window_id)"; [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsViewable"; }
window_hidden() { local id; id="$(window_id)"; [ -n "$id" ] && xwininfo -id "$id" | grep -q "IsUnMapped"; }

"$app" /minimized >"$tmp/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
item="org.kde.StatusNotifierItem-$app_pid-1"

# No tray yet: the window waits minimized, never hidden.
wait_for 20 window_mapped || fail "without a tray the window is not on screen"
sleep 2
window_mapped || fail "without a tray the window went out of reach"

start_watcher() { status-notifier-watcher >>"$tmp/watcher.log" 2>&1 & watcher_pid=$!; pids+=("$watcher_pid"); }
start_host() { gtk-sni-tray-standalone >>"$tmp/host.log" 2>&1 & host_pid=$!; pids+=("$host_pid"); }

test_sni() {
  sleep 1
  start_watcher
  sleep 1
  start_host
  wait_for 10 item_listed || fail "the watcher does not list the item"
  wait_for 5 window_hidden || fail "the minimized window did not go to the tray"

  # The texts come after the pictures: <('icon', [pictures], 'title', 'description')>
  local tip
  tip="$(gdbus call --session -d "$item" -o /StatusNotifierItem \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip)"
  tip="${tip##*]}"
  tip="${tip%)>,)}"
  echo "ToolTip title and description:$tip"
  [[ "$tip" == *Nimbrel* ]] || fail "the tool tip does not name the program"
  [[ "$tip" != *"<"* && "$tip" != *"&lt;"* ]] || fail "the tool tip holds markup"

  local menu
  menu="$(layout)"
  for caption in "Change Mail Client Default Sig" "Create Signature" "Copy Sig to Clipboard" "Show Window" \
                 "Minimize Window" "Settings" "Check for program updates" "Exit"; do
    [[ "$menu" == *"'label': <'$caption'>"* ]] || fail "the D-Bus menu lacks $caption"
  done
  click_item "Show Window"
  wait_for 5 window_mapped || fail "Show Window from the D-Bus menu did not show the window"
  click_item "Minimize Window"
  wait_for 5 window_hidden || fail "Minimize Window from the D-Bus menu did not hide the window"

  # The host goes: the window comes back; the host returns: the icon too.
  kill "$host_pid"
  wait_for 5 window_mapped || fail "with the host gone the window stayed hidden"
  start_host
  wait_for 10 item_listed || fail "the item is not listed after the host came back"
  wait_for 5 window_hidden || fail "the window did not go back to the returned tray"

  # The watcher restarts, a few times: each time the item is registered
  # again, whatever the order of its name and its object.
  local round
  for round in 1 2 3 4; do
    kill "$watcher_pid"
    wait_for 5 window_mapped || fail "round $round: with the watcher gone the window stayed hidden"
    start_watcher
    wait_for 10 item_listed || fail "round $round: the item is not registered with the new watcher"
    # The host registers with the new watcher on its own, or is restarted.
    if ! wait_for 3 window_hidden; then
      kill "$host_pid"; start_host
      wait_for 10 window_hidden || fail "round $round: the window did not go back to the tray"
    fi
  done
}

icon_in_trayer() {
  local panel
  panel="$(xwininfo -root -tree | awk '/\("panel" "trayer"\)/ { print $1; exit }')"
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep -q '("nimbrel" "Nimbrel")'
}

test_xembed() {
  sleep 1
  trayer --edge top --align right --widthtype request --height 24 >"$tmp/trayer.log" 2>&1 &
  local trayer_pid=$!
  pids+=("$trayer_pid")
  wait_for 10 window_hidden || fail "the minimized window did not go to the XEmbed tray"
  wait_for 5 icon_in_trayer || fail "the icon is not in the XEmbed tray"

  kill "$trayer_pid"
  wait_for 5 window_mapped || fail "with the XEmbed tray gone the window stayed hidden"
  trayer --edge top --align right --widthtype request --height 24 >>"$tmp/trayer.log" 2>&1 &
  trayer_pid=$!
  pids+=("$trayer_pid")
  wait_for 10 window_hidden || fail "the window did not go back to the returned XEmbed tray"
  wait_for 5 icon_in_trayer || fail "the icon is not back in the XEmbed tray"
}

"test_$mode"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
if [ "$failures" -ne 0 ]; then
  echo "--- program log"; cat "$tmp/app.log"
  exit 1
fi
echo "PASS"
