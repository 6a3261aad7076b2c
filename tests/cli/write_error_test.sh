#!/usr/bin/env bash
# Every command that prints fails when its output cannot be written: exit
# status 1 and "write error: " with the reason on stderr, from nimbrel-cli
# and from its Qt helper alike. Commands that print nothing still succeed.
cli="$1"
helper="$2"
data="$3"
source "$(dirname "$0")/lib.sh"
isolate

templates="$NIMBREL_APPDIR/templates"
printf '<p>%%WEATHER%%</p>\r\n' >"$templates/nb_html.htm"
printf '%%WEATHER%%\r\n' >"$templates/nb_text.txt"
printf '{\\rtf1 %%WEATHER%%}\r\n' >"$templates/nb_rtf.rtf"
report="$data/cli_gust.txt"
"$cli" config set CityState "Keene, NH" >/dev/null
# The helper makes the signatures to print and exports the formats that
# let nimbrel-cli generate by itself.
"$helper" generate --report "$report" >/dev/null
"$cli" template show "Default Signature" >"$TEST_ROOT/model.txt"

# program|argument|...: each runs once into /dev/null (it works) and once
# into /dev/full.
printing=(
  "$cli|--help" "$cli|--version" "$cli|print" "$cli|print|--html" "$cli|config|show" "$cli|config|list"
  "$cli|config|get|CityState" "$cli|templates" "$cli|template|show|Default Signature" "$cli|generate"
  "$cli|generate|--report|$report" "$cli|parse|$report"
  "$helper|--help" "$helper|--version" "$helper|generate" "$helper|clients" "$helper|use|Default Signature"
)
for entry in "${printing[@]}"; do
  IFS='|' read -ra command <<<"$entry"
  name="$(basename "${command[0]}") ${command[*]:1}"
  "${command[@]}" >/dev/null 2>"$TEST_ROOT/err"
  expect_eq "$name: exit status into /dev/null" 0 "$?"
  "${command[@]}" >/dev/full 2>"$TEST_ROOT/err"
  expect_eq "$name: exit status into /dev/full" 1 "$?"
  expect_line "$name: the reason" "write error: No space left on device" "$(cat "$TEST_ROOT/err")"
done

# template save reads its model from stdin and prints the new file's name.
"$cli" template save "Saved One" <"$TEST_ROOT/model.txt" >/dev/null 2>&1
expect_eq "template save: exit status into /dev/null" 0 "$?"
"$cli" template save "Saved Two" <"$TEST_ROOT/model.txt" >/dev/full 2>"$TEST_ROOT/err"
expect_eq "template save: exit status into /dev/full" 1 "$?"
expect_line "template save: the reason" "write error: No space left on device" "$(cat "$TEST_ROOT/err")"

# A closed standard output is a write error too.
"$cli" print >&- 2>"$TEST_ROOT/err"
expect_eq "print with stdout closed: exit status" 1 "$?"
expect_line "print with stdout closed: the reason" "write error: Bad file descriptor" "$(cat "$TEST_ROOT/err")"

# Commands that print nothing are not failed by a full output.
for entry in "config|set|PreText|Now in" "config|set-dword|Debug|0" "config|unset|PreText"; do
  IFS='|' read -ra command <<<"$entry"
  "$cli" "${command[@]}" >/dev/full 2>"$TEST_ROOT/err"
  expect_eq "${command[*]}: exit status into /dev/full" 0 "$?"
  expect_eq "${command[*]}: stderr" "" "$(cat "$TEST_ROOT/err")"
done

# Output longer than any buffer: the error of the first write is the one told.
long="$TEST_ROOT/long.txt"
head -c 300000 /dev/zero | tr '\0' 'x' >"$long"
printf '%s\r\n' "$(cat "$long")" >"$templates/nb_text.txt"
"$cli" config set Sig_File nb_text.txt >/dev/null
"$cli" generate >/dev/null
"$cli" print >/dev/full 2>"$TEST_ROOT/err"
expect_eq "a long print into /dev/full: exit status" 1 "$?"
expect_eq "a long print into /dev/full: stderr" "write error: No space left on device" "$(cat "$TEST_ROOT/err")"
expect_eq "a long print is whole" "$(cat "$NIMBREL_APPDIR/sigs/SIG_nb_default.txt" | wc -c)" "$("$cli" print | wc -c)"
finish
