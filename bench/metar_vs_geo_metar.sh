#!/usr/bin/env bash
# Times the METAR decoder against Debian's Geo::METAR (libgeo-metar-perl):
# the raw reports of the corpus in tests/data (29,030 files in the raw
# folder's form), each decoded by one process that reads them all:
# `nimbrel-cli decode FILE...` and bench/geo_metar_decode.pl FILE... Prints
# both times, their ratio and the file system the files are on. Each figure
# is the median of RUNS runs (default 5), one program after the other in the
# same run.
#
#   bench/metar_vs_geo_metar.sh [FOLDER]
#
# FOLDER holds the report files (default: a scratch folder under $TMPDIR).
# NIMBREL_CLI names the nimbrel-cli to time; without it a Release nimbrel-cli
# is built in build-metar-bench/ (or $NIMBREL_BENCH_BUILD_DIR). Installs
# libgeo-metar-perl with scripts/setup.sh --bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
"$root/scripts/setup.sh" --bench

cli="${NIMBREL_CLI:-}"
if [ -z "$cli" ]; then
  build="${NIMBREL_BENCH_BUILD_DIR:-$root/build-metar-bench}"
  echo "== building nimbrel-cli (Release) in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WITH_TESTS=OFF -DNIMBREL_WITH_GUI=OFF >/dev/null
  cmake --build "$build" -j"${NIMBREL_JOBS:-$(nproc)}" --target nimbrel-cli >/dev/null
  cli="$build/bin/nimbrel-cli"
fi

parent="${1:-${TMPDIR:-/tmp}}"
scratch="$(mktemp -d "$parent/nimbrel-metar-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus" "$scratch/raw" "$scratch/home"
tar -xzf "$root/tests/data/metar-corpus.tgz" -C "$scratch/corpus"

# The raw folder's form of every report: the UTC date and time, then the METAR.
find "$scratch/corpus" -type f -name '*.TXT' | LC_ALL=C sort |
  LC_ALL=C awk -v raw="$scratch/raw" '{
    file = $0; date = ""; ob = ""; n = 0
    while ((getline line < file) > 0) {
      if (++n == 2) date = line
      if (index(line, "ob: ") == 1 && ob == "") ob = substr(line, 5)
    }
    close(file)
    if (ob == "" || !match(date, /[0-9][0-9][0-9][0-9]\.[0-9][0-9]\.[0-9][0-9] [0-9][0-9][0-9][0-9] UTC$/)) next
    u = substr(date, RSTART, 15)
    out = raw "/" ++count ".txt"
    printf "%s/%s/%s %s:%s\n%s\n", substr(u, 1, 4), substr(u, 6, 2), substr(u, 9, 2), substr(u, 12, 2), substr(u, 14, 2), ob > out
    close(out)
  }'
cd "$scratch/raw"
mapfile -t reports < <(ls | sort -n)
bytes=$(cat -- "${reports[@]}" | wc -c)

# nimbrel-cli in its own world; its station lists are the program's own.
nimbrel() {
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CACHE_HOME="$scratch/home/cache" "$cli" decode "${reports[@]}" >"$scratch/nimbrel.out"
}
geo_metar() { perl "$root/bench/geo_metar_decode.pl" "${reports[@]}" >"$scratch/geo.out"; }

time_ms() {
  local start end
  start=$(date +%s%N)
  "$1"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

nimbrel && geo_metar # once to warm the caches: every timed run reads files from memory
nimbrel_times=() geo_times=()
for ((i = 0; i < runs; i++)); do
  nimbrel_times+=("$(time_ms nimbrel)")
  geo_times+=("$(time_ms geo_metar)")
done
n=$(printf '%s\n' "${nimbrel_times[@]}" | median)
g=$(printf '%s\n' "${geo_times[@]}" | median)

echo "== ${#reports[@]} raw reports ($bytes bytes), one process each, median of $runs runs"
echo "file system: $(df -T "$scratch" | awk 'NR == 2 { print $2 " (" $1 ", mounted on " $7 ")" }')"
echo "Nimbrel (nimbrel-cli decode):     ${n} ms   (runs: ${nimbrel_times[*]})"
echo "Geo::METAR $(perl -MGeo::METAR -e 'print $Geo::METAR::VERSION') (perl):          ${g} ms   (runs: ${geo_times[*]})"
awk -v n="$n" -v g="$g" 'BEGIN { if (n > 0) printf "ratio Nimbrel/Geo::METAR:         %.2f\n", n / g }'
echo "decoded text: Nimbrel $(wc -c <"$scratch/nimbrel.out") bytes, Geo::METAR $(wc -c <"$scratch/geo.out") bytes"
