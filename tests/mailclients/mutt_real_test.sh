#!/usr/bin/env bash
# nimbrel-cli import mutt / neomutt, read back by the real clients, and the
# clients list. Skipped (77) when mutt or neomutt is not installed.
cli="$1"
source "$(dirname "$0")/../cli/lib.sh"
isolate
command -v mutt >/dev/null && command -v neomutt >/dev/null || exit 77
mkdir -p "$NIMBREL_APPDIR/sigs"

# A folder with every character muttrc quoting must keep literal.
folder="$TEST_ROOT/it's \"\$HOME\`false\`\\/"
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

"$cli" import aerc 2>"$TEST_ROOT/err"
expect_eq "a client without configuration exits 1" 1 $?
expect_eq "and names where it looked" 1 "$(grep -c "$XDG_CONFIG_HOME/aerc/accounts.conf" "$TEST_ROOT/err")"
"$cli" import outlook-express --undo >/dev/null 2>&1
expect_eq "undo is not offered for outlook-express" 2 $?
finish
