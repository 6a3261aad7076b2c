#!/usr/bin/env bash
# Six (or COUNT) simultaneous starts of the tray program in one session:
# exactly one keeps running, the others hand over to it and end.
#
#   tests/stress/single_instance.sh NIMBREL NIMBREL-CLI [COUNT] [ROUNDS]
# Runs offscreen unless DISPLAY is set (for example under xvfb-run).
app="$1"
cli="$2"
starts="${3:-6}"
rounds="${4:-1}"
source "$(dirname "$0")/../cli/lib.sh"
isolate
export XDG_RUNTIME_DIR="$TEST_ROOT/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

# Configured, in the tray, no download at start: the program asks nothing.
printf '<p>%%WEATHER%%</p>\r\n' >"$NIMBREL_APPDIR/templates/nb_html.htm"
"$cli" config set CityState "Portland, Oregon" >/dev/null
for name in SigOnStart AutoUpdate LaunchStartUp; do
  "$cli" config set-dword "$name" 0 >/dev/null
done
"$cli" config set-dword StartMin 1 >/dev/null

alive() {
  local n=0 pid
  for pid in "$@"; do
    kill -0 "$pid" 2>/dev/null && n=$((n + 1))
  done
  echo "$n"
}

for ((round = 1; round <= rounds; round++)); do
  pids=()
  for ((i = 0; i < starts; i++)); do
    "$app" >"$TEST_ROOT/start$i.log" 2>&1 &
    pids+=($!)
  done
  # The later starts end once the first one answers them; give them time.
  for ((wait = 0; wait < 150 && $(alive "${pids[@]}") > 1; wait++)); do
    sleep 0.1
  done
  sleep 1
  expect_eq "round $round: programs still running" 1 "$(alive "${pids[@]}")"
  # Each later start reached the survivor rather than dying on its own.
  expect_eq "round $round: starts handed over" $((starts - 1)) \
    "$(cat "$TEST_ROOT"/start*.log | grep -c 'another start asked this one to come forward')"
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
done
finish
