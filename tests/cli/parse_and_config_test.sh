#!/usr/bin/env bash
# nimbrel-cli parse and config, end to end.
cli="$1"
data="$2"
source "$(dirname "$0")/lib.sh"
isolate

deg=$'\u00B0'
L1='SAMPLE FIELD, XX, United States (KXYZ) 00-00N 000-00W 10M'
L2='Jan 10, 2006 - 03:53 PM EST / 2006.01.10 2053 UTC'

expect_eq "twelve-line report" "Location: $L1
ObservationTime: $L2
Wind: SSW (200') at 7mph (6KT)
Visibility: 10 mile(s)
SkyConditions: Overcast
Weather: Light Rain; Mist
Temperature: 46F$deg(7.8C$deg)
DewPoint: 42.1 F (5.6 C)
RelativeHumidity: 86%
Pressure: 29.87 in. Hg (1011 hPa)
Summary: Currently in Alabaster, Alabama Overcast, Light Rain; Mist 46F$deg(7.8C$deg) Wind:SSW (200') at 7mph (6KT)" \
  "$("$cli" parse "$data/cli_twelve_lines.txt")"

out="$("$cli" parse "$data/cli_no_weather.txt")"
expect_line "no Weather line: field" "Weather: N/A" "$out"
expect_line "no Weather line: summary" \
  "Summary: Currently in Alabaster, Alabama Clear, 46F$deg(7.8C$deg) Wind:Calm" "$out"

out="$("$cli" parse "$data/cli_four_lines.txt")"
expect_line "four lines: location" "Location: N/A" "$out"
expect_line "four lines: temperature" "Temperature: N/A" "$out"
expect_line "four lines: summary" "Summary: Currently in Alabaster, Alabama N/A, N/A Wind:N/A" "$out"

out="$("$cli" parse "$data/cli_gust.txt")"
expect_line "gust: wind" "Wind: N (360') at 10mph (9KT) gusting to 20mph (17KT)" "$out"
expect_line "gust: temperature" "Temperature: 46F$deg(8C$deg)" "$out"
expect_line "gust: sky" "SkyConditions: Partly Cloudy" "$out"

"$cli" parse "$TEST_ROOT/missing.txt" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "missing report exits 1" 1 $?
expect_eq "missing report names the file" 1 "$(grep -c missing.txt "$TEST_ROOT/err")"
"$cli" parse >/dev/null 2>&1
expect_eq "parse without file is a usage error" 2 $?

# config show in an empty home: every default, then FirstRun.
out="$("$cli" config show)"
expect_line "default interval" "UpdateInterval: 10" "$out"
expect_line "default signature interval" "SigUpdateInterval: 5" "$out"
expect_line "default port" "ProxyPort: 8080" "$out"
expect_line "default font" "Font: (none)" "$out"
expect_line "default html" "Html: true" "$out"
expect_line "default international" "International: false" "$out"
expect_line "default city" "CityState: Alabaster, Alabama" "$out"
expect_line "default password" "ProxyPassword: " "$out"
expect_line "default station" "StationID: KEET" "$out"
expect_line "default folder" "SigFolder: $NIMBREL_APPDIR/sigs/" "$out"
expect_line "default cookies" "CookieFile: $NIMBREL_APPDIR/cookies.txt" "$out"
expect_line "default template" "Sig_File: nb_html.htm" "$out"
expect_line "default pretext" "PreText: Currently in" "$out"
expect_eq "first run last" "FirstRun: true" "$(tail -n 1 <<<"$out")"
expect_eq "fields in declaration order" \
  "UpdateInterval SigUpdateInterval ConnectType ProxyPort StateIdx CityIdx MailProgram Font WeatherAutoUpdate AutoUpdateSig International PersonalSigOn SigOnStart Cookies Debug StartMin LaunchStartUp AutoUpdate CreatedBy Html CityState ProxyPassword ProxyUser ProxyServer StationID SigFolder PersonSig1 PersonSig2 PersonSig3 CookieFile LastUpdateCheck Sig_File PreText FirstRun" \
  "$(cut -d: -f1 <<<"$out" | tr '\n' ' ' | sed 's/ $//')"

"$cli" config set CityState "Bergen, Norway"
expect_line "city stored" "FirstRun: false" "$("$cli" config show)"

# A value of the wrong kind keeps its default; later values still load.
"$cli" config set UpdateInterval 15
"$cli" config set-dword ProxyPort 3128
"$cli" config set StationID ENBR
"$cli" config set-dword CreatedBy 0
out="$("$cli" config show)"
expect_line "wrong kind keeps default" "UpdateInterval: 10" "$out"
expect_line "later dword loaded" "ProxyPort: 3128" "$out"
expect_line "later text loaded" "StationID: ENBR" "$out"
expect_line "last value loaded" "CreatedBy: false" "$out"
expect_line "list shows kind" "UpdateInterval (string): 15" "$("$cli" config list)"

"$cli" config set-dword ProxyPort 12x 2>/dev/null
expect_eq "bad number is a usage error" 2 $?

# A password given on the command line is refused, in any letter case, and
# nothing reaches the store.
for name in ProxyPassword proxypassword PROXYPASSWORD; do
  err="$("$cli" config set "$name" s3cr3t 2>&1 >/dev/null)"
  expect_eq "set $name is a usage error" 2 $?
  expect_eq "set $name points to set-password" 1 "$(grep -c "config set-password" <<<"$err")"
done
expect_line "refused password not stored" "ProxyPassword: " "$("$cli" config show)"

# The password is stored enciphered and never printed.
printf 'pa55word\n' | "$cli" config set-password
registry="$XDG_CONFIG_HOME/nimbrel/registry.sqlite3"
before="$(cat "$registry"* | md5sum)"
"$cli" config set ProxyPassword s3cr3t 2>/dev/null
expect_eq "refused password leaves the store as it was" "$before" "$(cat "$registry"* | md5sum)"
expect_eq "refused password in the store nowhere" 0 "$(cat "$registry"* | grep -ac s3cr3t)"
expect_line "password set" "ProxyPassword: (set)" "$("$cli" config show)"
expect_eq "get hides password" "(set)" "$("$cli" config get ProxyPassword)"
expect_eq "list hides password" 0 "$("$cli" config list | grep -c pa55word)"

"$cli" config unset UpdateInterval
"$cli" config get UpdateInterval >/dev/null 2>&1
expect_eq "unset value is gone" 1 $?

finish
