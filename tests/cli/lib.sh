# Helpers for the nimbrel-cli end-to-end tests.
set -u
failures=0
checks=0

# own_process_table "$@": runs the rest of the test script in a process
# table of its own (a PID namespace), so the mail clients running on the
# machine do not change what it sees, and the clients it starts are seen by
# no other test. Call it first, with the script's arguments.
own_process_table() {
  [ -n "${NIMBREL_OWN_PROCESS_TABLE:-}" ] && return
  export NIMBREL_OWN_PROCESS_TABLE=1
  local unshare=(unshare --pid --fork --mount-proc)
  [ "$(id -u)" -ne 0 ] && unshare=(unshare --user --map-root-user --pid --fork --mount-proc)
  if "${unshare[@]}" true 2>/dev/null; then
    exec "${unshare[@]}" bash "$0" "$@"
  fi
  echo "note: no PID namespace here (${unshare[*]} failed); the machine's processes are seen" >&2
}

isolate() {
  local root
  root="$(mktemp -d)"
  trap 'rm -rf "$TEST_ROOT"' EXIT
  export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
  export XDG_CACHE_HOME="$root/cache" NIMBREL_APPDIR="$root/app"
  unset DBUS_SESSION_BUS_ADDRESS # no service of the real session is reached
  mkdir -p "$HOME" "$NIMBREL_APPDIR/templates"
  TEST_ROOT="$root"
}

# expect_eq NAME EXPECTED ACTUAL
expect_eq() {
  checks=$((checks + 1))
  if [ "$2" != "$3" ]; then
    failures=$((failures + 1))
    echo "FAIL: $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -20
  fi
}

# expect_line NAME LINE OUTPUT: OUTPUT holds LINE as a whole line
expect_line() {
  checks=$((checks + 1))
  if ! grep -qxF -- "$2" <<<"$3"; then
    failures=$((failures + 1))
    echo "FAIL: $1: no line '$2' in:"
    echo "$3" | head -40
  fi
}

finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
