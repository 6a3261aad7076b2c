#!/usr/bin/env bash
# generate runs in nimbrel-cli itself, without Qt, once the helper has
# exported the user's date and time formats for the same environment, and
# writes what the helper writes.
cli="$1"
data="$2"
helper="$(dirname "$cli")/nimbrel-cli-qt"
source "$(dirname "$0")/lib.sh"
isolate

templates="$NIMBREL_APPDIR/templates"
printf '<p>%%DATETIME%% %%WEATHER%%</p>\r\n' >"$templates/nb_html.htm"
printf '%%DATETIME%%\r\n' >"$templates/nb_text.txt"
printf '{\\rtf1 %%DATETIME%%}\r\n' >"$templates/nb_rtf.rtf"
formats="$XDG_CACHE_HOME/nimbrel/locale-formats"
report="$data/sig_keet_report.txt"
signature="$NIMBREL_APPDIR/sigs/SIG_nb_text.txt"

qt_loaded() { grep -c 'calling init: .*libQt' <<<"$1"; }

# Runs a command under the locale variables of $locale (not exported to this
# shell, which has no such locales installed and would warn).
with_locale() {
  # shellcheck disable=SC2086
  env -u LC_ALL -u LC_TIME -u LC_NUMERIC -u LANG $locale "$@"
}

# The %DATETIME% line of the helper and of nimbrel-cli in the same second:
# one helper run before and one after, retried when the second turns.
same_second_lines() {
  local before quick after
  for _ in 1 2 3 4 5; do
    with_locale "$helper" generate --report "$report" >/dev/null 2>&1
    before="$(head -1 "$signature")"
    with_locale "$cli" generate --report "$report" >/dev/null 2>&1
    quick="$(head -1 "$signature")"
    with_locale "$helper" generate --report "$report" >/dev/null 2>&1
    after="$(head -1 "$signature")"
    if [ "$before" = "$after" ]; then
      printf '%s\n%s\n' "$before" "$quick"
      return
    fi
  done
}

for locale in "LANG=en_US.UTF-8" "LANG=en_US.UTF-8 LC_TIME=ar_EG.UTF-8" "LANG=ar_EG.UTF-8 LC_TIME=de_DE.UTF-8" \
  "LC_ALL=el_GR.UTF-8 LANG=C" "LANG=ko_KR.UTF-8"; do
  rm -f "$formats"
  trace="$(with_locale LD_DEBUG=libs "$cli" generate --report "$report" 2>&1 >"$TEST_ROOT/by_helper")"
  expect_eq "$locale: first run in the helper" 1 "$([ "$(qt_loaded "$trace")" -gt 0 ] && echo 1)"
  expect_eq "$locale: formats exported" 1 "$([ -s "$formats" ] && echo 1)"

  trace="$(with_locale LD_DEBUG=libs "$cli" generate --report "$report" 2>&1 >"$TEST_ROOT/by_cli")"
  expect_eq "$locale: exit status" 0 "$?"
  expect_eq "$locale: Qt libraries loaded" 0 "$(qt_loaded "$trace")"
  expect_eq "$locale: files written" "$(cat "$TEST_ROOT/by_helper")" "$(cat "$TEST_ROOT/by_cli")"

  mapfile -t lines < <(same_second_lines)
  expect_eq "$locale: helper and nimbrel-cli in one second" 2 "${#lines[@]}"
  expect_eq "$locale: %DATETIME%" "${lines[0]:-none}" "${lines[1]:-}"
  # The other commands show dates in the same format.
  today="$(with_locale "$cli" config show | sed -n 's/^LastUpdateCheck: //p')"
  expect_eq "$locale: config show's date as in %DATETIME%" 1 \
    "$([[ -n "$today" && "${lines[0]:-}" == "$today "* ]] && echo 1)"
done

# Formats exported under another environment, or damaged, are not used: the
# helper runs and exports them anew.
locale="LANG=fr_FR.UTF-8"
trace="$(with_locale LD_DEBUG=libs "$cli" generate 2>&1 >/dev/null)"
expect_eq "other environment: in the helper" 1 "$([ "$(qt_loaded "$trace")" -gt 0 ] && echo 1)"
expect_line "other environment: exported anew" "environment=LC_ALL=;LC_TIME=;LC_NUMERIC=;LANG=fr_FR.UTF-8;" \
  "$(cat "$formats")"
head -c 200 "$formats" >"$TEST_ROOT/cut" && cp "$TEST_ROOT/cut" "$formats"
trace="$(with_locale LD_DEBUG=libs "$cli" generate 2>&1 >/dev/null)"
expect_eq "damaged formats: in the helper" 1 "$([ "$(qt_loaded "$trace")" -gt 0 ] && echo 1)"
trace="$(with_locale LD_DEBUG=libs "$cli" generate 2>&1 >/dev/null)"
expect_eq "damaged formats: replaced" 0 "$(qt_loaded "$trace")"

# Wrong usage and a missing report end as they do in the helper.
for args in "--report" "--report $TEST_ROOT/missing.txt" "--bogus"; do
  # shellcheck disable=SC2086
  with_locale "$helper" generate $args >"$TEST_ROOT/helper_out" 2>"$TEST_ROOT/helper_err"
  helper_status=$?
  # shellcheck disable=SC2086
  with_locale "$cli" generate $args >"$TEST_ROOT/cli_out" 2>"$TEST_ROOT/cli_err"
  expect_eq "generate $args: exit status" "$helper_status" "$?"
  expect_eq "generate $args: stderr" "$(cat "$TEST_ROOT/helper_err")" "$(cat "$TEST_ROOT/cli_err")"
  expect_eq "generate $args: stdout" "$(cat "$TEST_ROOT/helper_out")" "$(cat "$TEST_ROOT/cli_out")"
done

finish
