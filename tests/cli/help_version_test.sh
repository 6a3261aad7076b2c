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
fi
expect_eq "no store made" "" "$(ls "$XDG_CONFIG_HOME" 2>/dev/null)"
finish
