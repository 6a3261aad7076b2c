#!/usr/bin/env bash
# Times `nimbrel-cli generate` over 1,000 templates of 10 KB against `cp` of
# the same files, and prints the times and their ratio (goal: generate within
# 2x of cp). cp is timed twice: over the files of its previous run, which is
# what a regeneration does to the signature files, and into an empty folder.
# Each figure is the median of RUNS runs (default 5), each run after `sync` so
# that no run pays for the previous one's write-back. Builds a Release tree in
# build-bench/ (or $NIMBREL_BENCH_BUILD_DIR). --no-micro leaves out the
# in-process figures of bench_generate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NIMBREL_BENCH_BUILD_DIR:-$root/build-bench}"
runs="${RUNS:-5}"

echo "== building nimbrel-cli and bench_generate (Release) in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WITH_BENCH=ON -DNIMBREL_WITH_TESTS=OFF \
  -DNIMBREL_WITH_GUI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target nimbrel-cli bench_generate >/dev/null

scratch="$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
app="$scratch/app"
mkdir -p "$app" "$scratch/copy"
"$build/bin/bench_generate" --write-templates "$app/templates"
printf 'A cookie a day.\r\nAnother one.\r\n' >"$app/cookies.txt"
count=$(find "$app/templates" -maxdepth 1 -type f | wc -l)
bytes=$(find "$app/templates" -maxdepth 1 -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')

# nimbrel-cli in its own world: nothing of the real user's is read or written.
generate() {
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" NIMBREL_APPDIR="$app" \
    "$build/bin/nimbrel-cli" generate --report "$root/data/samples/KEET.TXT" >/dev/null
}
copy() { cp -f "$app/templates/"* "$scratch/copy/"; }
copy_fresh() { cp "$app/templates/"* "$scratch/fresh/"; }

# Milliseconds of one run of the named function.
time_ms() {
  sync
  local start end
  start=$(date +%s%N)
  "$1"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

generate && copy # first runs create the files; the timed ones replace them
gen_times=() cp_times=() fresh_times=()
for ((i = 0; i < runs; i++)); do
  gen_times+=("$(time_ms generate)")
  cp_times+=("$(time_ms copy)")
  rm -rf "$scratch/fresh" && mkdir "$scratch/fresh"
  fresh_times+=("$(time_ms copy_fresh)")
done
gen=$(printf '%s\n' "${gen_times[@]}" | median)
cpy=$(printf '%s\n' "${cp_times[@]}" | median)
fresh=$(printf '%s\n' "${fresh_times[@]}" | median)

echo "== $count templates, $bytes bytes, median of $runs runs"
echo "nimbrel-cli generate:         ${gen} ms   (runs: ${gen_times[*]})"
echo "cp over the previous copies:  ${cpy} ms   (runs: ${cp_times[*]})"
echo "cp into an empty folder:      ${fresh} ms   (runs: ${fresh_times[*]})"
awk -v g="$gen" -v c="$cpy" -v f="$fresh" 'BEGIN {
  if (c > 0) printf "ratio generate/cp (replace):  %.2f (goal: 2.00 or less)\n", g / c
  if (f > 0) printf "ratio generate/cp (new):      %.2f\n", g / f
}'

if [[ "${1:-}" != "--no-micro" ]]; then
  echo "== in-process figures (bench_generate)"
  "$build/bin/bench_generate" --benchmark_repetitions="${REPETITIONS:-3}" --benchmark_report_aggregates_only=true
fi
