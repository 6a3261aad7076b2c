#!/usr/bin/env bash
# nimbrel-cli import mutt / neomutt, read back by the real clients, and the
# clients list. Skipped (77) when mutt or neomutt is not installed.
cli="$1"
source "$(dirname "$0")/../cli/lib.sh"
own_process_table "$@"
isolate
command -v mutt >/dev/null && command -v neomutt >/dev/null || exit 77
mkdir -p "$NIMBREL_APPDIR/sigs"

# A folder with every character muttrc quoting must keep literal.
folder="$TEST_ROOT/it's \"\$HOME\`false\`\\/"
mkdir -p "$folder" "$TEST_ROOT/other"
mkdir -p "$XDG_CONFIG_HOME/mutt"
printf 'set realname="Ann"\nset signature="~/.sig"\n' >"$XDG_CONFIG_HOME/mutt/muttrc"
chmod 600 "$XDG_CONFIG_HOME/mutt/muttrc"
before="$(cat "$XDG_CONFIG_HOME/mutt/muttrc")"

"$cli" import mutt --folder "$folder" >/dev/null
expect_eq "mutt set-up succeeds" 0 $?
expect_eq "mutt reads the signature path" "signature=\"${folder//\\/\\\\}SIG_nb_default.txt\"" \
  "$(mutt -Q signature 2>&1 | sed 's/\\"/"/g')"
expect_eq "access rights kept" 600 "$(stat -c %a "$XDG_CONFIG_HOME/mutt/muttrc")"
expect_line "clients shows mutt set up" \
  "mutt: found, configuration $XDG_CONFIG_HOME/mutt/muttrc, set up" "$("$cli" clients)"

# NeoMutt looks in its own folder first and finds the mutt one too.
"$cli" import neomutt >/dev/null
expect_eq "neomutt reads the signature path" "set signature = \"$NIMBREL_APPDIR/sigs/SIG_nb_default.txt\"" \
  "$(neomutt -Q signature 2>&1)"

"$cli" import neomutt --undo >/dev/null
"$cli" import mutt --undo >/dev/null
expect_eq "undo gives back the original bytes" "$before" "$(cat "$XDG_CONFIG_HOME/mutt/muttrc")"
"$cli" import mutt --undo >/dev/null 2>&1
expect_eq "nothing left to undo exits 1" 1 $?
expect_line "clients shows mutt no longer set up" \
  "mutt: found, configuration $XDG_CONFIG_HOME/mutt/muttrc, not set up" "$("$cli" clients)"

# The sequence that lost the user's edit: set-up, an edit, a second set-up
# with another folder, undo. mutt itself reads the signature at each step.
rm -rf "$XDG_CONFIG_HOME/mutt" "$XDG_DATA_HOME/nimbrel"
printf 'set realname="T"\n' >"$HOME/.muttrc"
expect_eq "mutt's own signature before the set-up" 'signature="~/.signature"' "$(mutt -Q signature 2>&1)"
"$cli" import mutt >/dev/null
expect_eq "mutt signs with Nimbrel's after the set-up" "signature=\"$NIMBREL_APPDIR/sigs/SIG_nb_default.txt\"" \
  "$(mutt -Q signature 2>&1)"
echo 'set editor=vim' >>"$HOME/.muttrc"
"$cli" import mutt --folder "$TEST_ROOT/other/" >/dev/null
expect_eq "the second set-up's folder" "signature=\"$TEST_ROOT/other/SIG_nb_default.txt\"" "$(mutt -Q signature 2>&1)"
# A running mutt stops the undo, and the message speaks of undoing.
cp "$(command -v sleep)" "$TEST_ROOT/mutt"
"$TEST_ROOT/mutt" 30 & mutt_pid=$!
sleep 0.3
"$cli" import mutt --undo >/dev/null 2>"$TEST_ROOT/err"
expect_eq "undo refused while mutt runs" 1 $?
expect_eq "the refusal says to undo again" 1 "$(grep -c 'Close it, then undo again' "$TEST_ROOT/err")"
kill "$mutt_pid"; wait "$mutt_pid" 2>/dev/null
"$cli" import mutt --undo >"$TEST_ROOT/out"
expect_eq "undo exits 0" 0 $?
expect_eq "undo keeps the user's edit and takes the block out" "$(printf 'set realname="T"\nset editor=vim')" \
  "$(cat "$HOME/.muttrc")"
expect_eq "mutt's own signature after undo" 'signature="~/.signature"' "$(mutt -Q signature 2>&1)"
expect_eq "mutt reads the user's edit after undo" 'editor="vim"' "$(mutt -Q editor 2>&1)"

# NeoMutt the same way, with its own file.
mkdir -p "$XDG_CONFIG_HOME/neomutt"
printf 'set realname = "T"\n' >"$XDG_CONFIG_HOME/neomutt/neomuttrc"
neo_before="$(neomutt -Q signature 2>&1)"
"$cli" import neomutt >/dev/null
expect_eq "neomutt signs with Nimbrel's" "set signature = \"$NIMBREL_APPDIR/sigs/SIG_nb_default.txt\"" \
  "$(neomutt -Q signature 2>&1)"
echo 'set editor = "vim"' >>"$XDG_CONFIG_HOME/neomutt/neomuttrc"
"$cli" import neomutt --folder "$TEST_ROOT/other/" >/dev/null
"$cli" import neomutt --undo >/dev/null
expect_eq "neomutt's own signature after undo" "$neo_before" "$(neomutt -Q signature 2>&1)"
expect_eq "neomuttrc keeps the user's edit" "$(printf 'set realname = "T"\nset editor = "vim"')" \
  "$(cat "$XDG_CONFIG_HOME/neomutt/neomuttrc")"
rm -rf "$XDG_CONFIG_HOME/neomutt"

# A send-hook that sets signature wins in mutt's drafts: the set-up and the
# clients list name it.
printf 'set realname="T"\nsend-hook . "set signature=~/.old-sig"\n' >"$HOME/.muttrc"
"$cli" import mutt >"$TEST_ROOT/out"
expect_eq "the hook is named with its file and line" 1 \
  "$(grep -c "Warning: $HOME/.muttrc, line 2: a send-hook sets signature" "$TEST_ROOT/out")"
expect_eq "clients names it under mutt too" 1 \
  "$("$cli" clients | grep -A1 '^mutt:' | grep -c "^  warning: $HOME/.muttrc, line 2")"
"$cli" import mutt --undo >/dev/null

# Files a muttrc must not be: the import ends at once and names the file.
for odd in fifo device large dangling; do
  rm -f "$HOME/.muttrc"
  case $odd in
    fifo) mkfifo "$HOME/.muttrc" ;;
    device) ln -s /dev/zero "$HOME/.muttrc" ;;
    large) truncate -s 100M "$HOME/.muttrc" ;;
    dangling) ln -s "$HOME/nowhere" "$HOME/.muttrc" ;;
  esac
  timeout 10 "$cli" import mutt >/dev/null 2>"$TEST_ROOT/err"
  expect_eq "$odd muttrc: the import fails at once" 1 $?
  expect_eq "$odd muttrc: the message names the file" 1 "$(grep -c "$HOME/.muttrc" "$TEST_ROOT/err")"
  timeout 10 "$cli" clients >/dev/null
  expect_eq "$odd muttrc: clients does not hang" 0 $?
done
rm -f "$HOME/.muttrc"

"$cli" import aerc 2>"$TEST_ROOT/err"
expect_eq "a client without configuration exits 1" 1 $?
expect_eq "and names where it looked" 1 "$(grep -c "$XDG_CONFIG_HOME/aerc/accounts.conf" "$TEST_ROOT/err")"
"$cli" import outlook-express --undo >/dev/null 2>&1
expect_eq "undo is not offered for outlook-express" 2 $?
finish
