#!/usr/bin/env bash
# Set-ups and undos of one client at once, from several processes: mutt and
# NeoMutt reading one ~/.muttrc, and Thunderbird. None may fail on the
# record, and after each round the record still says what is in the file:
# the client counts as set up exactly when Nimbrel's settings are there,
# one undo gives the original back byte for byte, and then nothing is left
# to undo.
#
#   tests/stress/mail_setup_race.sh NIMBREL-CLI [ROUNDS]
# ROUNDS per client, default 100; NIMBREL_STRESS_RUNS overrides it.
cli="$1"
rounds="${NIMBREL_STRESS_RUNS:-${2:-100}}"
source "$(dirname "$0")/../cli/lib.sh"
source "$(dirname "$0")/mail_setup_lib.sh"
own_process_table "$@"
isolate
unset DISPLAY

mail_clients_of_ann
printf '%s' '// prefs
user_pref("mail.identity.id1.sig_file", "/home/ann/own.sig");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.accountmanager.accounts", "account1");' >"$TEST_ROOT/original-thunderbird"

# round FAMILY FILE COMMAND...: the commands (each "client [--undo]") at once.
round() {
  local family="$1" file="$2" i pid status
  shift 2
  rm -rf "$XDG_DATA_HOME/nimbrel/mail-setup"
  cp "$TEST_ROOT/original-$family" "$file"
  local pids=()
  for ((i = 1; i <= $#; i++)); do
    # shellcheck disable=SC2086 # each command is words on purpose
    "$cli" import ${!i} --yes >"$TEST_ROOT/out-$i" 2>&1 &
    pids+=($!)
  done
  for ((i = 1; i <= $#; i++)); do
    wait "${pids[$((i - 1))]}"
    status=$?
    if [ "$status" -gt 1 ] || grep -q -e 'Cannot' -e 'Damaged' -e 'stopped' -e 'Another set-up' "$TEST_ROOT/out-$i"; then
      report "$family round: import ${!i} ended $status: $(head -c 300 "$TEST_ROOT/out-$i")"
    fi
  done
}

# settled FAMILY FILE CLIENT...: the record and the file agree.
settled() {
  local family="$1" file="$2" client ours listed
  shift 2
  ours=0
  cmp -s "$TEST_ROOT/original-$family" "$file" || ours=1
  for client in "$@"; do
    listed=0
    "$cli" clients | grep -q "^$client: .*, set up$" && listed=1
    [ "$listed" = "$ours" ] || report "$family: clients says $client set up=$listed, the file changed=$ours"
  done
  patiently "$cli" import "$1" --undo
  cmp -s "$TEST_ROOT/original-$family" "$file" ||
    report "$family: undo did not give the original back: $(cat "$TEST_ROOT/out")"
  for client in "$@"; do
    patiently "$cli" import "$client" --undo && report "$family: a second undo of $client found something"
  done
}

mutt_jobs=("mutt" "neomutt" "mutt --undo" "neomutt --undo")
for ((r = 1; r <= rounds; r++)); do
  # Four of the jobs in an order of this round's own.
  jobs=()
  for ((j = 0; j < 4; j++)); do
    jobs+=("${mutt_jobs[$(((r + j * (r % 3 + 1)) % 4))]}")
  done
  round mutt "$HOME/.muttrc" "${jobs[@]}"
  settled mutt "$HOME/.muttrc" mutt neomutt
  round thunderbird "$profile/prefs.js" thunderbird thunderbird "thunderbird --undo" thunderbird
  settled thunderbird "$profile/prefs.js" thunderbird
done
echo "$rounds rounds of four set-ups and undos at once, for mutt with NeoMutt and for Thunderbird"
expect_eq "rounds that broke the record" 0 "$bad"
finish
