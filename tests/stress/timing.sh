# Kill moments for the stress scripts, spread over the whole life of the
# program being killed: from its start to a little after its usual end.

# run_time_us COMMAND...: how long one uninterrupted run takes, in microseconds.
run_time_us() {
  local start="${EPOCHREALTIME/./}"
  "$@" >/dev/null 2>&1
  echo $((${EPOCHREALTIME/./} - start))
}

# random_delay LIFETIME-US: a sleep argument between 0 and 1.2 x LIFETIME.
random_delay() {
  local us=$(((RANDOM * 32768 + RANDOM) % ($1 * 12 / 10 + 1)))
  printf '%d.%06d' $((us / 1000000)) $((us % 1000000))
}
