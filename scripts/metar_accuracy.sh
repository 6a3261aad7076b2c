#!/usr/bin/env bash
# How closely Nimbrel's METAR decoder matches the weather service's own
# decoding. Each decoded report of the corpus (tests/data/metar-corpus.tgz
# and tests/data/metar/) ends with the raw METAR it was made from; that raw
# report is rebuilt as the raw folder serves it (the UTC date and time of the
# date line as "YYYY/MM/DD HH:MM", then the METAR), decoded by
# `nimbrel-cli decode`, and compared line for line with the service's file.
#
#   scripts/metar_accuracy.sh [--check] [--list-differences] [CLI]
#
# CLI is the nimbrel-cli to run (default: build/bin/nimbrel-cli, or
# $NIMBREL_BUILD_DIR/bin/nimbrel-cli). Prints the share of reports whose
# eight parsed lines (Wind: to Pressure (altimeter):), whose four summary
# lines (Wind:, Sky conditions:, Weather:, Temperature:) and whose lines
# after the station line (ours names the station from our lists, without the
# service's coordinates) all come out exactly, and how often each of the
# eight differs. --check fails unless the first two reach 99.5% and 99.7%;
# --list-differences prints every report that differs in the eight.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1; shift ;;
    --list-differences) list=1; shift ;;
    -*) echo "usage: scripts/metar_accuracy.sh [--check] [--list-differences] [CLI]" >&2; exit 2 ;;
    *) break ;;
  esac
done
cli="${1:-${NIMBREL_BUILD_DIR:-$root/build}/bin/nimbrel-cli}"
if [ ! -x "$cli" ]; then
  echo "metar_accuracy: no nimbrel-cli at $cli (build it first)" >&2
  exit 2
fi

# Some 60,000 small files come and go: in memory when the machine allows.
scratch="${TMPDIR:-/tmp}"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=/dev/shm
fi
work="$(mktemp -d "$scratch/nimbrel-metar.XXXXXX")"
trap '[ -n "${NIMBREL_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/raw" "$work/out"
tar -xzf "$root/tests/data/metar-corpus.tgz" -C "$work/corpus"
cp "$root"/tests/data/metar/*.TXT "$work/corpus/"
find "$work/corpus" -type f -name '*.TXT' | LC_ALL=C sort >"$work/files"

# The raw report of every file, and its expected lines: one record per file,
# the eight parsed lines, the four summary lines, then every line after the
# station line, each line ended by \036.
LC_ALL=C awk -v raw="$work/raw" -v expected="$work/expected" '
  function keep(line,   label) {
    for (label in eight) if (index(line, label) == 1) return 1
    return 0
  }
  BEGIN {
    split("Wind:|Visibility:|Sky conditions:|Weather:|Temperature:|Dew Point:|Relative Humidity:|Pressure (altimeter):", e, "|")
    for (i in e) eight[e[i]] = 1
    split("Wind:|Sky conditions:|Weather:|Temperature:", f, "|")
    for (i in f) four[f[i]] = 1
  }
  {
    file = $0; n++
    lines = 0; ob = ""; date = ""; parsed = ""; summary = ""; rest = ""
    while ((getline line < file) > 0) {
      lines++
      if (lines == 2) date = line
      if (index(line, "ob: ") == 1 && ob == "") ob = substr(line, 5)
      if (keep(line)) parsed = parsed line "\036"
      if (lines >= 2 && line != "") rest = rest line "\036"
      for (label in four) if (index(line, label) == 1) summary = summary line "\036"
    }
    close(file)
    out = raw "/" n ".txt"
    if (ob != "") {
      if (match(date, /[0-9][0-9][0-9][0-9]\.[0-9][0-9]\.[0-9][0-9] [0-9][0-9][0-9][0-9] UTC$/)) {
        u = substr(date, RSTART, 15)
        printf "%s/%s/%s %s:%s\n", substr(u, 1, 4), substr(u, 6, 2), substr(u, 9, 2), substr(u, 12, 2), substr(u, 14, 2) > out
      }
      print ob > out
      close(out)
    }
    printf "%d\t%s\t%s\t%s\t%s\t%s\n", n, (ob != "" ? out : ""), file, parsed, summary, rest > expected
  }' "$work/files"

# Decoded in batches, one process each; a batch in which some file cannot be
# decoded is decoded again file by file, so every output finds its file.
decode_batch() {
  local batch="$1" result="$2"
  if xargs -a "$batch" "$cli" decode >"$result.all" 2>/dev/null &&
     [ "$(grep -c '^ob: ' "$result.all")" -eq "$(wc -l <"$batch")" ]; then
    LC_ALL=C awk -v names="$batch" '
      BEGIN { while ((getline name < names) > 0) order[++n] = name; RS = "" }
      { gsub(/\n/, "\036"); print order[NR] "\t" $0 "\036" }' \
      "$result.all" >"$result"
  else
    : >"$result"
    while read -r f; do
      if "$cli" decode "$f" >"$result.one" 2>/dev/null; then
        printf '%s\t%s\036\n' "$f" "$(tr '\n' '\036' <"$result.one" | sed 's/\x1e$//')" >>"$result"
      fi
    done <"$batch"
  fi
}
cut -f2 "$work/expected" | grep -v '^$' | split -l 1000 - "$work/out/batch."
for batch in "$work"/out/batch.*; do
  decode_batch "$batch" "$batch.decoded"
done
cat "$work"/out/batch.*.decoded >"$work/decoded"

LC_ALL=C awk -F '\t' -v check="$check" -v list="$list" '
  function pick(text, labels,   parts, i, out) {
    out = ""
    split(text, parts, "\036")
    for (i = 1; i in parts; i++) if (parts[i] != "" && haslabel(parts[i], labels)) out = out parts[i] "\036"
    return out
  }
  function haslabel(line, labels,   l) {
    for (l in labels) if (index(line, labels[l]) == 1) return 1
    return 0
  }
  function tally(want, got, labels, file,   w, g, l, i, a, b) {
    split(want, w, "\036"); split(got, g, "\036")
    for (l = 1; l in labels; l++) {
      a = ""; b = ""
      for (i = 1; i in w; i++) if (index(w[i], labels[l]) == 1) a = w[i]
      for (i = 1; i in g; i++) if (index(g[i], labels[l]) == 1) b = g[i]
      if (a == b) continue
      differs[labels[l]]++
      if (list) printf "%s\n  service: %s\n  Nimbrel: %s\n", file, (a == "" ? "(no line)" : a), (b == "" ? "(no line)" : b)
    }
    if (list) for (i = 1; i in g; i++) if (index(g[i], "ob: ") == 1) printf "  %s\n", g[i]
  }
  BEGIN {
    split("Wind:|Visibility:|Sky conditions:|Weather:|Temperature:|Dew Point:|Relative Humidity:|Pressure (altimeter):", eight, "|")
    split("Wind:|Sky conditions:|Weather:|Temperature:", four, "|")
  }
  FILENAME == ARGV[1] { decoded[$1] = $2; next }
  {
    total++
    got = ($2 in decoded) ? decoded[$2] : ""
    if (!($2 in decoded)) undecoded++
    if (pick(got, eight) == $4) okEight++
    else tally($4, got, eight, $3)
    if (pick(got, four) == $5) okFour++
    # Every line from the date line to cycle:, the station line aside.
    if (got != "" && substr(got, index(got, "\036") + 1) == $6) okAll++
  }
  END {
    eightShare = 100 * okEight / total; fourShare = 100 * okFour / total
    printf "reports: %d (%d without a raw report that could be decoded)\n", total, undecoded
    printf "eight parsed lines exact: %d (%.2f%%)\n", okEight, eightShare
    printf "four summary lines exact: %d (%.2f%%)\n", okFour, fourShare
    printf "every line after the station line exact: %d (%.2f%%)\n", okAll, 100 * okAll / total
    for (i = 1; i in eight; i++) printf "  %-22s differs in %d reports\n", eight[i], differs[eight[i]]
    if (check && (eightShare < 99.5 || fourShare < 99.7)) {
      print "below the goal of 99.5% and 99.7%" > "/dev/stderr"
      exit 1
    }
  }' "$work/decoded" "$work/expected"
