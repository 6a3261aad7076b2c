# For the mail set-up checks: a set-up or undo refuses while the client
# runs; where the test gets no process table of its own, other tests may
# start a stand-in mutt or Evolution for a moment.

# patiently CMD...: CMD, again after a pause while it is refused because
# the client runs (another test's stand-in mutt); its output in $TEST_ROOT/out.
patiently() {
  local try status
  for try in 1 2 3 4 5 6; do
    "$@" >"$TEST_ROOT/out" 2>&1
    status=$?
    grep -q ' is running\. Close it' "$TEST_ROOT/out" || return "$status"
    sleep 1
  done
  return "$status"
}
