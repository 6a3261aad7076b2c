#!/usr/bin/env bash
# CPU time and wake-ups of `nimbrel-cli run` while it idles: no download or
# signature falls due in the measured window, only the one-second clock
# timer runs. Goal: under 20 ms of CPU per idle minute, at most about one
# wake-up per second.
#
# usage: bench/idle_cpu.sh [BUILD_DIR]
#   NIMBREL_IDLE_SECONDS    length of the measured window (default 60)
#   NIMBREL_WARMUP_SECONDS  time left for start-up before measuring (default 5)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${NIMBREL_BUILD_DIR:-$root/build}}"
cli="$build/bin/nimbrel-cli"
window="${NIMBREL_IDLE_SECONDS:-60}"
warmup="${NIMBREL_WARMUP_SECONDS:-5}"
if [ ! -x "$cli" ]; then
  echo "error: $cli not found; build first (scripts/build.sh)" >&2
  exit 1
fi

# A throw-away user, so the measurement never touches real settings or files.
scratch="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    wait "$pid" || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" NIMBREL_APPDIR="$scratch/app/"
mkdir -p "$HOME" "$NIMBREL_APPDIR"

# No start-up download; the first scheduled one is 10 minutes away, the first
# signature 5 minutes away.
"$cli" config set-dword SigOnStart 0 >/dev/null
"$cli" config set WeatherServiceAddress "http://127.0.0.1:9/" >/dev/null

# Sums over every thread of the process: nanoseconds on a CPU, and context
# switches (each wake-up of a sleeping thread is one voluntary switch).
cpu_ns() { awk '{ sum += $1 } END { printf "%d", sum }' /proc/"$pid"/task/*/schedstat; }
wakeups() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { sum += $2 } END { printf "%d", sum }' /proc/"$pid"/task/*/status
}

"$cli" run >"$scratch/run.log" 2>&1 &
pid=$!
sleep "$warmup"
threads=$(ls /proc/"$pid"/task | wc -l)
cpu0=$(cpu_ns)
wake0=$(wakeups)
sleep "$window"
cpu1=$(cpu_ns)
wake1=$(wakeups)
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""

awk -v ns=$((cpu1 - cpu0)) -v w=$((wake1 - wake0)) -v s="$window" -v t="$threads" -v rc="$status" 'BEGIN {
  printf "idle window:        %d s, %d threads\n", s, t
  printf "CPU time:           %.2f ms (%.2f ms per idle minute; goal < 20)\n", ns / 1e6, ns / 1e6 * 60 / s
  printf "wake-ups:           %d (%.2f per second; goal <= 1)\n", w, w / s
  printf "exit on SIGTERM:    %d\n", rc
}'
