#!/usr/bin/env bash
# kill -9 of `nimbrel-cli import thunderbird` and `import mutt`: first at
# each rename and each flush they make (strace's fault injection stops the
# program as it enters the call), then at random moments. After every kill,
# undo gives the client's file back byte for byte (every other time after
# one more set-up ran to its end in between) and leaves nothing to undo.
#
#   tests/stress/mail_setup_kill.sh NIMBREL-CLI [COUNT]
# COUNT random kills per client, default 200; NIMBREL_STRESS_RUNS overrides it.
cli="$1"
count="${NIMBREL_STRESS_RUNS:-${2:-200}}"
source "$(dirname "$0")/../cli/lib.sh"
source "$(dirname "$0")/timing.sh"
source "$(dirname "$0")/mail_setup_lib.sh"
own_process_table "$@"
isolate
unset DISPLAY

mail_clients_of_ann
# LF line ends and no final line break: the Thunderbird set-up writes CR LF,
# so only the kept copy gives these bytes back.
printf '%s' '// prefs
user_pref("mail.identity.id1.attach_signature", false);
user_pref("mail.identity.id1.sig_file", "/home/ann/own.sig");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.accountmanager.accounts", "account1");' >"$TEST_ROOT/original-thunderbird"

file_of() {
  case $1 in
    thunderbird) echo "$profile/prefs.js" ;;
    mutt) echo "$HOME/.muttrc" ;;
  esac
}

set_up_args() {
  case $1 in
    thunderbird) set_up_args=(import thunderbird --yes) ;;
    mutt) set_up_args=(import mutt) ;;
  esac
}

set_up() {
  set_up_args "$1"
  "$cli" "${set_up_args[@]}"
}

start_over() {
  rm -rf "$XDG_DATA_HOME/nimbrel/mail-setup"
  cp "$TEST_ROOT/original-$1" "$(file_of "$1")"
}

# after_kill CLIENT WHAT SECOND: undo (after one more whole set-up when
# SECOND is 1) must give the original back and leave nothing to undo.
after_kill() {
  local client="$1" what="$2" second="$3" file
  file="$(file_of "$client")"
  if [ "$second" = 1 ] && ! patiently set_up "$client"; then
    report "$what: the set-up after the kill failed: $(cat "$TEST_ROOT/out")"
    return
  fi
  patiently "$cli" import "$client" --undo
  if ! cmp -s "$TEST_ROOT/original-$client" "$file"; then
    report "$what${second:+ (then a set-up)}: undo did not give the original back: $(cat "$TEST_ROOT/out")" \
      "$(diff "$TEST_ROOT/original-$client" "$file" | head -8)"
  elif patiently "$cli" import "$client" --undo; then
    report "$what: a second undo still found something to undo"
  fi
}

second_of() { [ $(($1 % 2)) -eq 0 ] && echo 1 || echo ""; }

# Kills at the n-th call of each system call, n = 1, 2, ... until a run
# gets through without meeting it.
kill_at_each_call() {
  local client="$1" call n status runs=0
  for call in renameat rename fsync fdatasync unlink; do
    for ((n = 1; n < 100; n++)); do
      start_over "$client"
      set_up_args "$client"
      # The shell's note of the kill goes to /dev/null with the output.
      # LeakSanitizer cannot work under a tracer: it stays out of these runs.
      status="$({
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
          strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
          "$cli" "${set_up_args[@]}" >/dev/null 2>&1
        echo $?
      } 2>/dev/null)"
      [ "$status" -eq 0 ] && break # ran to its end
      if [ "$status" -ne 137 ]; then
        report "$client with a kill at $call #$n ended with status $status"
        break
      fi
      runs=$((runs + 1))
      after_kill "$client" "$client killed at $call #$n" "$(second_of "$n")"
    done
  done
  echo "$client: killed at $runs system calls"
}

kill_at_random() {
  local client="$1" i lifetime killed=0
  start_over "$client"
  lifetime="$(run_time_us set_up "$client")"
  for ((i = 1; i <= count; i++)); do
    start_over "$client"
    set_up_args "$client"
    # nimbrel-cli itself, not a shell around it, is what the kill must hit.
    "$cli" "${set_up_args[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep "$(random_delay "$lifetime")"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? -eq 137 ] && killed=$((killed + 1))
    after_kill "$client" "$client killed at random, run $i" "$(second_of "$i")"
  done
  echo "$client: $count set-ups of about $((lifetime / 1000)) ms, $killed killed while running"
}

if strace -f -o /dev/null true 2>/dev/null; then
  for client in thunderbird mutt; do
    kill_at_each_call "$client"
  done
else
  echo "strace cannot trace here (no ptrace): the kills at each system call are left out"
fi
for client in thunderbird mutt; do
  kill_at_random "$client"
done
expect_eq "kills after which undo failed" 0 "$bad"
finish
