# Helpers for the tests that run the built program on a real desktop: a
# private X server or compositor, a session bus of its own, an installation
# of its own below $tmp.

# need PROGRAM...: skips the test (77) unless each one is installed.
need() {
  for program in "$@"; do
    if ! command -v "$program" >/dev/null 2>&1; then
      echo "SKIP: $program is not installed"
      exit 77
    fi
  done
}

# own_session_bus "$@": runs the rest of the test script on a session bus of
# its own. Call it with the script's arguments.
own_session_bus() {
  if [ -z "${NIMBREL_DESKTOP_TEST_BUS:-}" ]; then
    exec env NIMBREL_DESKTOP_TEST_BUS=1 dbus-run-session -- bash "$0" "$@"
  fi
}

# wait_for SECONDS COMMAND...: true as soon as COMMAND is, tried every 0.1 s.
wait_for() {
  local seconds="$1"; shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The processes the test started, ended at its exit.
pids=()

# private_tmp KEEP: a folder of its own in $tmp; at the exit the processes
# in $pids end and the folder goes, or stays when KEEP is not empty.
private_tmp() {
  tmp="$(mktemp -d)"
  keep_tmp="$1"
  trap end_private_tmp EXIT
}
end_private_tmp() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "$keep_tmp" ] && echo "kept $tmp" || rm -rf "$tmp"
}

# start_xvfb SCREEN SECONDS: a private display (SCREEN as WIDTHxHEIGHTxDEPTH)
# in $DISPLAY; its number comes back through the pipe.
start_xvfb() {
  Xvfb -displayfd 1 -nolisten tcp -screen 0 "$1" >"$tmp/display" 2>"$tmp/xvfb.log" &
  pids+=($!)
  wait_for "$2" test -s "$tmp/display"
  export DISPLAY=":$(head -n1 "$tmp/display")"
  [ "$DISPLAY" != ":" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
}

# private_installation APP-FOLDER: the home, configuration, data, cache and
# runtime folders below $tmp, and APP-FOLDER there ("app" or "app/templates"):
# $tmp/app is the program folder.
private_installation() {
  for folder in home config data cache run "$1"; do mkdir -p "$tmp/$folder"; done
  chmod 700 "$tmp/run"
  export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
  export XDG_RUNTIME_DIR="$tmp/run" NIMBREL_APPDIR="$tmp/app"
}

# configure_quietly CLI: configured, no download at the start, no update
# check, so the program asks nothing and fetches nothing.
configure_quietly() {
  "$1" config set CityState "Portland, Oregon" >/dev/null
  for value in StartMin SigOnStart AutoUpdate LaunchStartUp; do "$1" config set-dword "$value" 0 >/dev/null; done
}

# The program's StatusNotifierItem ($item) and its D-Bus menu, as a tray
# host sees them.
watcher_property() {
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}
item_listed() { watcher_property RegisteredStatusNotifierItems | grep -q "$item"; }
layout() { gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'; }
click_item() { # caption
  local id
  id="$(layout | grep -o "([0-9]*, {[^}]*'label': <'$1'>" | head -n1 | sed 's/^(\([0-9]*\),.*/\1/')"
  [ -n "$id" ] || { fail "no menu item $1"; return; }
  gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.Event "$id" clicked '<0>' 0 >/dev/null
}
