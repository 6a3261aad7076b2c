#!/usr/bin/env bash
# kill -9 of `nimbrel-cli config set` at random moments. Afterwards the
# store passes SQLite's integrity check, every write the program acknowledged
# (exit status 0) is there, and a write cut short left its value whole or
# absent, never half.
#
#   tests/stress/config_set_kill.sh NIMBREL-CLI [COUNT]   (COUNT default 200)
cli="$1"
count="${2:-200}"
source "$(dirname "$0")/../cli/lib.sh"
source "$(dirname "$0")/timing.sh"
isolate

store="$XDG_CONFIG_HOME/nimbrel/registry.sqlite3"
"$cli" config set StressBase "present before the kills" || exit 1
# A long value, so a torn write would show as a shorter one.
payload="$(printf 'v%.0s' {1..2000})"
declare -A acknowledged=()
killed=0
lifetime="$(run_time_us "$cli" config set StressTiming "$payload")"

for ((i = 1; i <= count; i++)); do
  "$cli" config set "Stress$i" "$i-$payload" 2>/dev/null &
  pid=$!
  sleep "$(random_delay "$lifetime")"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  case $? in
    0) acknowledged[$i]=1 ;;
    137) killed=$((killed + 1)) ;;
  esac
done
echo "$count writes of about $((lifetime / 1000)) ms, $killed killed while running, ${#acknowledged[@]} acknowledged"

expect_eq "integrity_check" "ok" "$(sqlite3 "$store" 'PRAGMA integrity_check;')"
expect_eq "earlier value kept" "present before the kills" "$("$cli" config get StressBase)"
lost=0
torn=0
for ((i = 1; i <= count; i++)); do
  value="$("$cli" config get "Stress$i" 2>/dev/null)"
  if [ -n "${acknowledged[$i]:-}" ] && [ "$value" != "$i-$payload" ]; then
    lost=$((lost + 1))
  elif [ -n "$value" ] && [ "$value" != "$i-$payload" ]; then
    torn=$((torn + 1))
  fi
done
expect_eq "acknowledged writes lost" 0 "$lost"
expect_eq "values cut short" 0 "$torn"
"$cli" config set StressAfter "still writable" >/dev/null
expect_eq "store writable after the kills" "still writable" "$("$cli" config get StressAfter)"
finish
