#!/usr/bin/env bash
# --help and --version of both programs: answered without a display or a
# settings store, exit status 0.
cli="$1"
app="${2:-}"
source "$(dirname "$0")/lib.sh"
isolate
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

expect_eq "nimbrel-cli --version" "nimbrel-cli (Nimbrel v1.00)" "$("$cli" --version)"
expect_line "nimbrel-cli --help lists the commands" "  templates                  list the templates: file name, display name, * for the active one" \
  "$("$cli" --help)"
if [ -n "$app" ]; then
  expect_eq "nimbrel --version" "nimbrel (Nimbrel v1.00)" "$("$app" --version)"
  expect_line "nimbrel --help" "usage: nimbrel [/minimized | --minimized]" "$("$app" --help)"
  for switch in --help --version; do
    "$app" "$switch" >/dev/full 2>"$TEST_ROOT/err"
    expect_eq "nimbrel $switch into /dev/full: exit status" 1 "$?"
    expect_eq "nimbrel $switch into /dev/full: stderr" "write error: No space left on device" "$(cat "$TEST_ROOT/err")"
  done
fi
expect_eq "no store made" "" "$(ls "$XDG_CONFIG_HOME" 2>/dev/null)"
finish
