#!/usr/bin/env bash
# The commands mail clients run for every message: no Qt loaded, and no
# wait for another process that is writing the settings.
cli="$1"
data="$2"
source "$(dirname "$0")/lib.sh"
isolate

templates="$NIMBREL_APPDIR/templates"
printf '<p>%%WEATHER%%</p>\r\n' >"$templates/nb_html.htm"
printf '%%WEATHER%%\r\n' >"$templates/nb_text.txt"
printf '{\\rtf1 %%WEATHER%%}\r\n' >"$templates/nb_rtf.rtf"
"$cli" config set CityState "Keene, NH" >/dev/null
"$cli" generate --report "$data/sig_keet_report.txt" >/dev/null 2>&1
cp "$data/cli_twelve_lines.txt" "$TEST_ROOT/report.txt"

# Each command runs and loads no libQt*.
for command in "print --html" "parse $TEST_ROOT/report.txt" "config show" "templates"; do
  # shellcheck disable=SC2086
  trace="$(LD_DEBUG=libs "$cli" $command 2>&1 >/dev/null)"
  # shellcheck disable=SC2086
  "$cli" $command >/dev/null 2>&1
  expect_eq "$command: exit status" 0 "$?"
  expect_eq "$command: Qt libraries loaded" "" "$(grep -o 'calling init: .*libQt[^ ]*' <<<"$trace")"
done

# A second connection holds a write transaction while config show reads.
store="$XDG_CONFIG_HOME/nimbrel/registry.sqlite3"
if command -v sqlite3 >/dev/null; then
  mkfifo "$TEST_ROOT/writer"
  sqlite3 "$store" <"$TEST_ROOT/writer" >/dev/null 2>&1 &
  writer=$!
  exec 3>"$TEST_ROOT/writer"
  echo "BEGIN IMMEDIATE; UPDATE vals SET data = 'Elsewhere' WHERE name = 'CityState';" >&3
  for _ in $(seq 50); do
    sqlite3 -cmd ".timeout 0" "$store" "BEGIN IMMEDIATE; ROLLBACK;" >/dev/null 2>&1 || break
    sleep 0.1
  done
  out="$(timeout 5 "$cli" config show 2>&1)"
  expect_eq "config show beside a writer: exit status" 0 "$?"
  expect_line "config show beside a writer: committed value" "CityState: Keene, NH" "$out"
  echo "ROLLBACK;" >&3
  exec 3>&-
  wait "$writer"
else
  echo "sqlite3 not installed: the check beside a writer is skipped"
fi

finish
