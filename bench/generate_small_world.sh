#!/usr/bin/env bash
# Times `nimbrel-cli generate` in a small world (the three default templates,
# 10 KB each, every placeholder) against `cp -f` of the same bytes, runs
# interleaved, medians of RUNS (default 40). This is what a mail client or a
# cron job pays per signature refresh: mostly the start of the process.
# Prints whether generate loaded any libQt* (0 once the tray or the helper
# has exported the user's date and time formats).
#
# usage: bench/generate_small_world.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  a Release build holding bin/nimbrel-cli (default build-bench/)
#   FOLDER     where the world is made (default $TMPDIR or /tmp)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
cli="$build/bin/nimbrel-cli"
runs="${RUNS:-40}"
[[ -x "$cli" ]] || { echo "error: $cli not found" >&2; exit 1; }

scratch="$(mktemp -d "${2:-${TMPDIR:-/tmp}}/nimbrel-small.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" NIMBREL_APPDIR="$scratch/app/"
templates="$NIMBREL_APPDIR/templates"
mkdir -p "$HOME" "$templates" "$scratch/copy"
awk 'BEGIN {
  print "<html><head><meta charset=\"UTF-8\"></head><body>"
  while (n < 9800) {
    line = "<p>%WEATHER% &bull; %DATETIME% &bull; %PERSONAL_MSG1% %COOKIE%</p><img src=\"%IMAGEPATH%sun.gif\">"
    print line; n += length(line) + 1
  }
  print "%SIGN_NIMBREL%</body></html>"
}' >"$templates/nb_html.htm"
sed -e 's/<[^>]*>//g' "$templates/nb_html.htm" >"$templates/nb_text.txt"
{ echo '{\rtf1\ansi'; sed -e 's/<[^>]*>//g' -e 's/$/\\par/' "$templates/nb_html.htm"; echo '}'; } >"$templates/nb_rtf.rtf"
printf 'A cookie a day.\r\nAnother one.\r\n' >"$NIMBREL_APPDIR/cookies.txt"

generate=("$cli" generate --report "$root/data/samples/KEET.TXT")
copy=(cp -f "$templates/nb_html.htm" "$templates/nb_text.txt" "$templates/nb_rtf.rtf" "$scratch/copy/")
"${generate[@]}" >/dev/null && "${copy[@]}" # the timed runs replace what these made

time_ms() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours=() cps=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(time_ms "${generate[@]}")")
  cps+=("$(time_ms "${copy[@]}")")
done
g=$(printf '%s\n' "${ours[@]}" | median)
c=$(printf '%s\n' "${cps[@]}" | median)
qt=$(LD_DEBUG=libs "${generate[@]}" 2>&1 >/dev/null | grep -c 'calling init: .*libQt' || true)
echo "file system: $(df -T "$scratch" | awk 'NR == 2 { print $2 " (" $1 ")" }'); $(nproc) cores, shared"
awk -v g="$g" -v c="$c" -v n="$runs" -v q="$qt" 'BEGIN {
  printf "generate, 3 templates x 10 KB (libQt* loaded: %d): %8.2f ms (median of %d)\n", q, g, n
  printf "cp -f of the same 3 files:                       %8.2f ms\n", c
  printf "ratio generate / cp:                             %8.2f\n", (c > 0 ? g / c : 0)
}'
