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

# mail_clients_of_ann: in the isolated home, a default Thunderbird profile
# (its folder in $profile) and the muttrc to start from in
# $TEST_ROOT/original-mutt, without a final line break: the mutt set-up adds
# one, so only the kept copy gives these bytes back. Each test writes its
# own $TEST_ROOT/original-thunderbird.
mail_clients_of_ann() {
  profile="$HOME/.thunderbird/abcd.default-release"
  mkdir -p "$profile" "$NIMBREL_APPDIR/sigs"
  printf '[Profile0]\nName=default\nIsRelative=1\nPath=abcd.default-release\nDefault=1\n' \
    >"$HOME/.thunderbird/profiles.ini"
  printf '%s' 'set realname="Ann"
set signature="~/.own-sig"' >"$TEST_ROOT/original-mutt"
}

# report LINE...: counts a fault in $bad; the first ten are printed.
bad=0
report() {
  bad=$((bad + 1))
  [ "$bad" -le 10 ] && printf '%s\n' "$@"
}
