#!/usr/bin/env bash
# Measures Nimbrel against its anchor for each performance goal and prints one
# table: the Nimbrel figure, the anchor figure from the same run, their ratio
# and the goal. Runs are interleaved (Nimbrel, anchor, Nimbrel, ...) and
# medians are taken, so a machine shared with other work disturbs both sides
# alike.
#
#   generate   `nimbrel-cli generate` over 1,000 and 10,000 templates of 10 KB
#              against `cp -f` of the templates over the previous copies, and
#              of the signatures it wrote (about twice the templates' bytes);
#              the first run on an empty store against a later run; and, for
#              comparison, bench/atomic_floor.c, which only replaces files of
#              the signatures' bytes atomically with one flush: the limit.
#   quick      `print --html`, `parse FILE`, `config show`, `templates` against
#              `cat` of a file of the same kind (median of 40), and whether
#              the command loaded any libQt*.
#   small      `generate` over the three default templates against `cp -f` of
#              them (median of QUICK_RUNS), and whether it loaded any libQt*;
#              not in the default list.
#   idle       CPU and wake-ups of an idle `nimbrel-cli run`, and of the tray
#              program started with /minimized when BUILD_DIR holds it: on the
#              offscreen platform, which has no tray (its window is then
#              minimized rather than hidden), and on a private Xvfb with a
#              tray, where the window hides in the tray. No clock is visible
#              either way. The bare Qt tray program (bench/BareTray.cpp) is
#              measured in the same conditions ("bare"), alone and with a
#              timer that wakes it every 15 s: what Qt itself costs at that
#              cadence. On Xvfb both programs' figures include Qt's pixmap
#              cache flushing once, 30 s after start: the xcb plugin caches
#              the scaled copies of every window's icon.
#              Limits: 3 ms a minute, one wake-up every 15 s.
#   tray       start of the tray program against the bare Qt 6 tray program
#              with a window, on a private Xvfb with a tray, runs interleaved:
#              milliseconds from the start to the first window mapped (the
#              splash) and to the main window mapped (less the splash's one
#              second, which the program waits by design), and the resident
#              memory (VmRSS) 3 s after the main window was mapped. Goal 1.3.
#
# usage: bench/perf_goals.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  a Release build holding bin/nimbrel-cli (default: builds one in
#              build-bench/).
#   FOLDER     where generate measures when not run as root; as root a
#              journaled ext4 image is made and loop-mounted instead.
#   GOALS      which goals to run (default "generate quick idle tray").
#   RUNS       runs per generate figure (default 15; half as many at 10,000),
#   QUICK_RUNS (default 40), IDLE_SECONDS (default 60), TRAY_RUNS (default 9).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
folder="${2:-}"
goals="${GOALS:-generate quick idle tray}"
runs="${RUNS:-15}"
quick_runs="${QUICK_RUNS:-40}"
idle_seconds="${IDLE_SECONDS:-60}"
tray_runs="${TRAY_RUNS:-9}"

if [[ -z "$build" ]]; then
  build="$root/build-bench"
  echo "== building nimbrel-cli (Release) in $build" >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNIMBREL_WITH_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target nimbrel-cli nimbrel >/dev/null
fi
cli="$build/bin/nimbrel-cli"
[[ -x "$cli" ]] || { echo "error: $cli not found" >&2; exit 1; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-goals.XXXXXX")"
mounted=""
display_pids=()
cleanup() {
  if [[ -n "$mounted" ]]; then umount "$mounted"; fi
  if ((${#display_pids[@]})); then kill "${display_pids[@]}" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

rows=()
# row NAME NIMBREL ANCHOR UNIT GOAL-RATIO
row() {
  rows+=("$(awk -v n="$1" -v a="$2" -v b="$3" -v u="$4" -v g="$5" \
    'BEGIN { printf "%-48s %10.2f %10.2f %-7s %6.2f   %s", n, a, b, u, (b > 0 ? a / b : 0), g }')")
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds of one run of the command, without forking a timer.
time_ms() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$scratch/last.err" || { echo "error: $* failed: $(cat "$scratch/last.err")" >&2; return 1; }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }'
}

# A Nimbrel world of its own under $1: nothing of the real user's is touched.
world() {
  export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache"
  export NIMBREL_APPDIR="$1/app/"
  mkdir -p "$HOME" "$NIMBREL_APPDIR"
}

# COUNT templates of about 10 KB in $1: the three shipped names, then numbered
# HTML ones, each holding every placeholder.
make_templates() {
  local dir="$1" count="$2"
  mkdir -p "$dir"
  awk 'BEGIN {
    print "<html><head><meta charset=\"UTF-8\"></head><body>"
    while (n < 9800) {
      line = "<p style=\"font-family: Verdana; color: #102030\">%WEATHER% &bull; %DATETIME% &bull; %PERSONAL_MSG1% %COOKIE%</p>"
      print line; n += length(line) + 1
      line = "<img src=\"%IMAGEPATH%sun.gif\"> %PERSONAL_MSG2% %PERSONAL_MSG3% lorem ipsum dolor sit amet"
      print line; n += length(line) + 1
    }
    print "%SIGN_NIMBREL%</body></html>"
  }' >"$dir/nb_html.htm"
  sed -e 's/<[^>]*>//g' "$dir/nb_html.htm" >"$dir/nb_text.txt"
  { echo '{\rtf1\ansi'; sed -e 's/<[^>]*>//g' -e 's/$/\\par/' "$dir/nb_html.htm"; echo '}'; } >"$dir/nb_rtf.rtf"
  local i name html
  html="$(<"$dir/nb_html.htm")"
  for ((i = 4; i <= count; i++)); do
    printf -v name 't%05d.htm' "$i"
    printf '%s\n' "$html" >"$dir/$name" # no process per file
  done
}

file_system_of() { df -T "$1" | awk 'NR == 2 { print $2 " (" $1 ")" }'; }

# Sets `place`: a loop-mounted journaled ext4 image as root, else a folder in
# FOLDER. Called directly (not in a subshell), so cleanup sees the mount.
generate_place() {
  if [[ $EUID -eq 0 ]]; then
    truncate -s 2400M "$scratch/ext4.img"
    mkfs.ext4 -q -F -O has_journal "$scratch/ext4.img"
    mkdir -p "$scratch/mnt"
    mount -o loop "$scratch/ext4.img" "$scratch/mnt"
    mounted="$scratch/mnt"
    place="$scratch/mnt"
  elif [[ -n "$folder" ]]; then
    place="$(mktemp -d "$folder/nimbrel-goals.XXXXXX")"
  else
    echo "error: not root: name a FOLDER on the file system to measure generate on" >&2
    exit 1
  fi
}

measure_generate() {
  local place count
  # What atomic replacement with one flush costs by itself, for comparison.
  floor_program="$scratch/atomic_floor"
  cc -O2 -o "$floor_program" "$root/bench/atomic_floor.c"
  generate_place
  echo "== generate on $(file_system_of "$place")" >&2
  for count in 1000 10000; do
    local w="$place/w$count"
    world "$w"
    make_templates "$w/app/templates" "$count"
    printf 'A cookie a day.\r\nAnother one.\r\n' >"$w/app/cookies.txt"
    mkdir -p "$w/copy" "$w/copy-out" "$w/floor"
    local gen=("$cli" generate --report "$root/data/samples/KEET.TXT")
    "${gen[@]}" >/dev/null
    # The signatures are about twice the templates' size (every placeholder
    # of the test template grows): the second cp writes the bytes generate
    # writes.
    cp -r "$w/app/sigs" "$w/sigs-copy"
    local copy=(cp -f "$w/app/templates/"* "$w/copy/")
    local copy_out=(cp -f "$w/sigs-copy/"* "$w/copy-out/")
    local floor=("$floor_program" "$w/sigs-copy" "$w/floor")
    "${copy[@]}" && "${copy_out[@]}" && "${floor[@]}" # later runs replace what these made
    local first=() later=() cps=() cps_out=() floors=() n=$runs
    ((count > 1000)) && n=$(((runs + 1) / 2))
    for ((i = 0; i < n; i++)); do
      rm -rf "$XDG_CONFIG_HOME"
      sync
      first+=("$(time_ms "${gen[@]}")")
      sync
      later+=("$(time_ms "${gen[@]}")")
      sync
      cps+=("$(time_ms "${copy[@]}")")
      sync
      cps_out+=("$(time_ms "${copy_out[@]}")")
      sync
      floors+=("$(time_ms "${floor[@]}")")
    done
    local g c o f a
    g=$(printf '%s\n' "${later[@]}" | median)
    c=$(printf '%s\n' "${cps[@]}" | median)
    o=$(printf '%s\n' "${cps_out[@]}" | median)
    f=$(printf '%s\n' "${first[@]}" | median)
    a=$(printf '%s\n' "${floors[@]}" | median)
    row "generate $count x 10 KB vs cp -f" "$g" "$c" ms "<= 1.5"
    row "  same, vs cp -f of the signatures (bytes written)" "$g" "$o" ms "-"
    row "  same, vs the floor (atomic_floor.c, same bytes)" "$g" "$a" ms "-"
    row "  (floor vs cp -f of the same bytes)" "$a" "$o" ms "-"
    row "generate $count, first run vs later run" "$f" "$g" ms "<= 1.2"
    rm -rf "$w"
  done
}

# How many libQt* the command loads (0 is the goal of the quick commands).
qt_loaded() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -c 'calling init: .*libQt' || true; }

measure_quick() {
  local w="$scratch/quick"
  world "$w"
  make_templates "$w/app/templates" 5
  "$cli" config set CityState "Keene, NH" >/dev/null
  "$cli" generate --report "$root/data/samples/KEET.TXT" >/dev/null
  local sig="$w/app/sigs/SIG_nb_default.htm" report="$root/data/samples/KEET.TXT"
  local store="$XDG_CONFIG_HOME/nimbrel/registry.sqlite3"
  local -a names=("print --html" "parse FILE" "config show" "templates")
  local -a cmds=("$cli print --html" "$cli parse $report" "$cli config show" "$cli templates")
  local -a anchors=("cat $sig" "cat $report" "cat $store" "cat $store")
  local k
  for k in 0 1 2 3; do
    local ours=() cats=()
    for ((i = 0; i < quick_runs; i++)); do
      # shellcheck disable=SC2086
      ours+=("$(time_ms ${cmds[k]})")
      # shellcheck disable=SC2086
      cats+=("$(time_ms ${anchors[k]})")
    done
    # shellcheck disable=SC2086
    row "${names[k]} vs cat (libQt* loaded: $(qt_loaded ${cmds[k]}))" \
      "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${cats[@]}" | median)" ms "<= 2.0"
  done
}

# What a mail client or a cron job pays per signature refresh: `generate`
# over the three default templates, mostly the start of the process.
measure_small() {
  local w="$scratch/small"
  world "$w"
  make_templates "$w/app/templates" 3
  printf 'A cookie a day.\r\nAnother one.\r\n' >"$w/app/cookies.txt"
  mkdir -p "$w/copy"
  local gen=("$cli" generate --report "$root/data/samples/KEET.TXT")
  local copy=(cp -f "$w/app/templates/"* "$w/copy/")
  "${gen[@]}" >/dev/null && "${copy[@]}" # the first exports the date formats; later runs replace these
  local ours=() cps=()
  for ((i = 0; i < quick_runs; i++)); do
    ours+=("$(time_ms "${gen[@]}")")
    cps+=("$(time_ms "${copy[@]}")")
  done
  row "generate 3 x 10 KB vs cp -f (libQt* loaded: $(qt_loaded "${gen[@]}"))" \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${cps[@]}" | median)" ms "-"
}

# CPU milliseconds and wake-ups of process $1 over IDLE_SECONDS.
idle_figures() {
  local pid=$1
  cpu_ns() { awk '{ s += $1 } END { printf "%d", s }' /proc/"$pid"/task/*/schedstat; }
  wakeups() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { printf "%d", s }' /proc/"$pid"/task/*/status; }
  local c0 w0 c1 w1
  c0=$(cpu_ns) w0=$(wakeups)
  sleep "$idle_seconds"
  c1=$(cpu_ns) w1=$(wakeups)
  echo "$(((c1 - c0) / 1000)) $((w1 - w0))"
}

# idle_row LABEL PID LOG: measures the running process, then ends it.
idle_row() {
  local label=$1 pid=$2 log=$3
  sleep 5
  local us wake
  read -r us wake < <(idle_figures "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  local per_min per_s
  per_min=$(awk -v u="$us" -v s="$idle_seconds" 'BEGIN { print u / 1000 * 60 / s }')
  per_s=$(awk -v n="$wake" -v s="$idle_seconds" 'BEGIN { print n / s }')
  row "$label: CPU ms/min vs limit" "$per_min" 3 ms "<= 1.0"
  row "$label: wake-ups/s vs limit" "$per_s" 0.0667 "/s" "<= 1.0"
  echo "== $label, output in the idle window:" >&2
  sed 's/^/   /' "$log" >&2
}

measure_idle() {
  local w="$scratch/idle"
  world "$w"
  "$cli" config set-dword SigOnStart 0 >/dev/null
  "$cli" config set-dword AutoUpdate 0 >/dev/null
  "$cli" config set CityState "Keene, NH" >/dev/null
  "$cli" config set WeatherServiceAddress "http://127.0.0.1:9/" >/dev/null
  "$cli" run >"$w/run.log" 2>&1 &
  idle_row "run idle" $! "$w/run.log"
  [[ -x "$build/bin/nimbrel" ]] || return 0
  tray_tools
  local bare="$build/bin/bench_bare_tray"
  QT_QPA_PLATFORM=offscreen "$build/bin/nimbrel" /minimized >"$w/tray.log" 2>&1 &
  idle_row "tray, offscreen minimized" $! "$w/tray.log"
  QT_QPA_PLATFORM=offscreen "$bare" --minimized >"$w/bare.log" 2>&1 &
  idle_row "bare, offscreen minimized" $! "$w/bare.log"
  private_display_with_tray
  "$build/bin/nimbrel" /minimized >"$w/tray-x.log" 2>&1 &
  idle_row "tray, Xvfb hidden" $! "$w/tray-x.log"
  "$bare" --minimized >"$w/bare-x.log" 2>&1 &
  idle_row "bare, Xvfb hidden" $! "$w/bare-x.log"
  "$bare" --minimized --wake-every-ms 15000 >"$w/bare-15.log" 2>&1 &
  idle_row "bare + 15 s timer, Xvfb hidden" $! "$w/bare-15.log"
  end_private_display
}

# The bare Qt tray program and the X11 probe, built beside the program.
tray_tools() {
  [[ -x "$build/bin/bench_bare_tray" && -x "$build/bin/bench_tray_probe" ]] && return 0
  echo "== building the bare Qt tray program and the X11 probe in $build" >&2
  cmake -S "$root" -B "$build" -DNIMBREL_WITH_BENCH=ON >/dev/null
  cmake --build "$build" -j2 --target bench_bare_tray bench_tray_probe >/dev/null
}

# A private X server (Xvfb) with a system tray on it; sets DISPLAY. Nothing of
# the user's own display is touched.
private_display_with_tray() {
  command -v Xvfb >/dev/null || { echo "error: Xvfb is not installed (scripts/setup.sh --tests)" >&2; exit 1; }
  exec {xfd}< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null & echo "$!")
  local xpid number
  read -r xpid <&"$xfd"
  read -r -t 10 number <&"$xfd" || { echo "error: Xvfb did not start" >&2; exit 1; }
  exec {xfd}<&-
  display_pids+=("$xpid")
  export DISPLAY=":$number"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  "$build/bin/bench_tray_probe" tray >"$scratch/tray-host.out" &
  display_pids+=("$!")
  local i
  for ((i = 0; i < 50; i++)); do
    grep -q ready "$scratch/tray-host.out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "error: the tray host did not start" >&2
  exit 1
}

end_private_display() {
  kill "${display_pids[@]}" 2>/dev/null || true
  wait "${display_pids[@]}" 2>/dev/null || true
  display_pids=()
  unset DISPLAY
}

measure_tray() {
  [[ -x "$build/bin/nimbrel" ]] || { echo "error: $build/bin/nimbrel not found" >&2; exit 1; }
  tray_tools
  local w="$scratch/tray"
  world "$w"
  # Configured (no first-run question), no start-up download, the splash on.
  "$cli" config set CityState "Keene, NH" >/dev/null
  "$cli" config set-dword SigOnStart 0 >/dev/null
  "$cli" config set-dword AutoUpdate 0 >/dev/null
  "$cli" config set WeatherServiceAddress "http://127.0.0.1:9/" >/dev/null
  private_display_with_tray
  local probe="$build/bin/bench_tray_probe" ours=() bare=() line
  for ((i = 0; i < tray_runs; i++)); do
    line=$("$probe" start "Nimbrel v1.00" 3000 "$build/bin/nimbrel" 2>"$scratch/probe.err") ||
      { echo "error: nimbrel: $(cat "$scratch/probe.err")" >&2; exit 1; }
    ours+=("$line")
    line=$("$probe" start "Bare tray" 3000 "$build/bin/bench_bare_tray" 2>"$scratch/probe.err") ||
      { echo "error: bare tray: $(cat "$scratch/probe.err")" >&2; exit 1; }
    bare+=("$line")
  done
  end_private_display
  column() { printf '%s\n' "${@:2}" | awk -v k="$1" '{ print $k }' | median; }
  local first main rss bare_main bare_rss
  first=$(column 1 "${ours[@]}")
  main=$(column 2 "${ours[@]}")
  rss=$(column 3 "${ours[@]}")
  bare_main=$(column 2 "${bare[@]}")
  bare_rss=$(column 3 "${bare[@]}")
  row "tray start: first window (splash) vs bare" "$first" "$bare_main" ms "<= 1.3"
  row "tray start: main window less 1 s splash vs bare" \
    "$(awk -v m="$main" 'BEGIN { print m - 1000 }')" "$bare_main" ms "<= 1.3"
  row "tray start: idle RSS vs bare" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$bare_rss" 'BEGIN { print k / 1024 }')" MiB "<= 1.3"
  echo "== tray start: main window mapped after $main ms (median of $tray_runs)" >&2
}

for goal in $goals; do
  "measure_$goal"
done

echo "machine: $(nproc) cores, shared with other work; quick and idle on $(file_system_of "$scratch")"
printf '%-48s %10s %10s %-7s %6s   %s\n' "goal" "Nimbrel" "anchor" "unit" "ratio" "goal ratio"
printf '%s\n' "${rows[@]}"
