#!/usr/bin/env bash
# nimbrel-cli decode: the raw report forms the services send, several files,
# standard input, files without a report, usage errors, a full stdout.
cli="$1"
data="$2"
stations="$3"
source "$(dirname "$0")/lib.sh"
isolate
cp "$stations/nws_us.txt" "$stations/nws_int.txt" "$NIMBREL_APPDIR/"

raw="$TEST_ROOT/KEET.TXT"
printf '2017/07/29 07:53\nKEET 290753Z AUTO 28003KT 10SM OVC013 25/24 A2981 RMK AO2 SLP086 T02500239\n' >"$raw"
expected='Alabaster, Alabama (KEET)
Jul 29, 2017 - 03:53 AM EDT / 2017.07.29 0753 UTC
Wind: from the W (280 degrees) at 3 MPH (3 KT):0
Visibility: 10 mile(s):0
Sky conditions: overcast
Temperature: 77.0 F (25.0 C)
Dew Point: 75.0 F (23.9 C)
Relative Humidity: 93%
Pressure (altimeter): 29.81 in. Hg (1009 hPa)
ob: KEET 290753Z AUTO 28003KT 10SM OVC013 25/24 A2981 RMK AO2 SLP086 T02500239
cycle: 8'
out="$("$cli" decode "$raw")"
expect_eq "raw folder form: exit status" 0 "$?"
expect_eq "raw folder form: the decoded folder's text" "$expected" "$out"

# The aviation weather service's answer: the newest report, which comes first.
aviation="$TEST_ROOT/aviation.txt"
printf 'SPECI KEET 290812Z 28005KT 10SM CLR 26/24 A2981\nMETAR KEET 290753Z AUTO 28003KT 10SM OVC013 25/24 A2981\n' \
  >"$aviation"
out="$("$cli" decode "$aviation")"
expect_line "aviation form: newest report" "ob: KEET 290812Z 28005KT 10SM CLR 26/24 A2981" "$out"
expect_line "aviation form: its sky" "Sky conditions: clear" "$out"

# Two files and standard input: one report each, a blank line between two.
out="$(printf 'LATI 290750Z 05001KT CAVOK 16/12 Q1021\n' | "$cli" decode "$raw" - 2>&1)"
expect_eq "two inputs: exit status" 0 "$?"
expect_eq "two inputs: reports apart" "$expected

Tirana, Albania (LATI)" "$(sed -n '1,13p' <<<"$out")"
expect_eq "two inputs: one blank line" 1 "$(grep -c '^$' <<<"$out")"

# A file without a METAR: named, exit 1, and the others still decoded.
printf '<html>404 Not Found</html>\n' >"$TEST_ROOT/page.html"
out="$("$cli" decode "$TEST_ROOT/page.html" "$raw" "$TEST_ROOT/missing.txt" 2>"$TEST_ROOT/err")"
expect_eq "no METAR: exit status" 1 "$?"
expect_eq "no METAR: the others decoded" "$expected" "$out"
expect_line "no METAR: the file named" "$TEST_ROOT/page.html: holds no METAR report" "$(cat "$TEST_ROOT/err")"
expect_eq "missing file: named" 1 "$(grep -c "^Cannot read $TEST_ROOT/missing.txt" "$TEST_ROOT/err")"
"$cli" decode "$TEST_ROOT" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "a folder: exit status" 1 "$?"
expect_line "a folder: named with the reason" "Cannot read $TEST_ROOT: Is a directory" "$(cat "$TEST_ROOT/err")"
head -c 1100000 /dev/zero | tr '\0' 'A' >"$TEST_ROOT/huge.txt"
"$cli" decode "$TEST_ROOT/huge.txt" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "over 1 MiB: exit status" 1 "$?"
expect_line "over 1 MiB: named" "Cannot read $TEST_ROOT/huge.txt: larger than 1 MiB, not a raw weather report" \
  "$(cat "$TEST_ROOT/err")"
printf '' | "$cli" decode - 2>"$TEST_ROOT/err" >/dev/null
expect_eq "empty standard input: exit status" 1 "$?"
expect_line "empty standard input: named" "standard input: holds no METAR report" "$(cat "$TEST_ROOT/err")"

# Usage errors.
"$cli" decode >/dev/null 2>&1
expect_eq "no FILE: exit status" 2 "$?"
"$cli" decode --html "$raw" >/dev/null 2>&1
expect_eq "unknown option: exit status" 2 "$?"

# A standard output that cannot be written is a failure, not a success.
if [ -w /dev/full ]; then
  "$cli" decode "$raw" >/dev/full 2>"$TEST_ROOT/err"
  expect_eq "full stdout: exit status" 1 "$?"
  expect_eq "full stdout: message" 1 "$(grep -c '^write error: ' "$TEST_ROOT/err")"
fi

# A quick command: it loads no Qt.
trace="$(LD_DEBUG=libs "$cli" decode "$raw" 2>&1 >/dev/null)"
expect_eq "decode: Qt libraries loaded" "" "$(grep -o 'calling init: .*libQt[^ ]*' <<<"$trace")"

finish
