#!/usr/bin/env bash
# kill -9 of `nimbrel-cli generate` at random moments while a reader keeps
# reading the default signatures, as a mail client does. Every read must give
# one whole signature (never a partial, empty or missing file), and the next
# complete run leaves none of the temporary files of the killed runs.
#
#   tests/stress/generate_kill.sh NIMBREL-CLI DATA-DIR [COUNT]   (COUNT default 100)
cli="$1"
data="$2"
count="${3:-100}"
source "$(dirname "$0")/../cli/lib.sh"
source "$(dirname "$0")/timing.sh"
isolate

sigs="$TEST_ROOT/sigs/"
mkdir -p "$sigs"
"$cli" config set SigFolder "$sigs" >/dev/null
# Templates without date or quotation, so each report gives one fixed text.
printf '%%WEATHER%%\r\n%%PERSONAL_MSG1%%\r\n' >"$NIMBREL_APPDIR/templates/nb_text.txt"
printf '<p>%%WEATHER%%</p>\r\n<p>%%PERSONAL_MSG1%%</p>\r\n' >"$NIMBREL_APPDIR/templates/nb_html.htm"
printf '{\\rtf1 %%WEATHER%%\\par}\r\n' >"$NIMBREL_APPDIR/templates/nb_rtf.rtf"
"$cli" config set Sig_File nb_text.txt >/dev/null
"$cli" config set-dword PersonalSigOn 1 >/dev/null
"$cli" config set PersonSig1 "$(printf 'line %.0s' {1..3000})" >/dev/null

reports=("$data/cli_twelve_lines.txt" "$data/cli_gust.txt")
defaults=(SIG_nb_default.txt SIG_nb_default.htm)
declare -A whole=()
for r in 0 1; do
  "$cli" generate --report "${reports[$r]}" >/dev/null || exit 1
  for f in "${defaults[@]}"; do
    IFS= read -r -d '' whole["$f/$r"] <"$sigs$f"
  done
done
expect_eq "the two reports give different signatures" 1 \
  "$([ "${whole[SIG_nb_default.txt/0]}" != "${whole[SIG_nb_default.txt/1]}" ] && echo 1)"
lifetime="$(run_time_us "$cli" generate --report "${reports[0]}")"

# The reader: each default file read whole (by the shell itself, to read
# often), compared with the two versions.
bad="$TEST_ROOT/bad-reads"
stop="$TEST_ROOT/stop"
: >"$bad"
(
  reads=0
  until [ -e "$stop" ]; do
    for f in "${defaults[@]}"; do
      got=""
      { IFS= read -r -d '' got <"$sigs$f"; } 2>/dev/null
      reads=$((reads + 1))
      if [ "$got" != "${whole[$f/0]}" ] && [ "$got" != "${whole[$f/1]}" ]; then
        echo "$f: ${#got} characters" >>"$bad"
      fi
    done
  done
  echo "$reads" >"$TEST_ROOT/reads"
) &
reader=$!

killed=0
for ((i = 1; i <= count; i++)); do
  "$cli" generate --report "${reports[$((i % 2))]}" >/dev/null 2>&1 &
  pid=$!
  sleep "$(random_delay "$lifetime")"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ $? -eq 137 ] && killed=$((killed + 1))
done
touch "$stop"
wait "$reader"
echo "$count runs of about $((lifetime / 1000)) ms, $killed killed while running, $(cat "$TEST_ROOT/reads") reads"
expect_eq "partial, empty or missing reads" "" "$(sort "$bad" | uniq -c)"

# Temporary files of killed runs count as stale once older than a minute.
left_by_kills="$(find "$sigs" -name '.*' -type f | wc -l)"
find "$sigs" -name '.*' -type f -exec touch -d '2 minutes ago' {} +
"$cli" generate --report "${reports[0]}" >/dev/null || expect_eq "run after the kills" 0 1
left="$(find "$sigs" -name '.*' -type f)"
echo "$left_by_kills temporary files left by the kills"
expect_eq "no temporary files after the next run" "" "$left"
finish
