#!/usr/bin/env bash
# nimbrel-cli import, end to end.
cli="$1"
data="$2"
source "$(dirname "$0")/../cli/lib.sh"
own_process_table "$@"
isolate
unset DISPLAY

"$cli" import >/dev/null 2>&1
expect_eq "import without program is a usage error" 2 $?
"$cli" import eudora >/dev/null 2>&1
expect_eq "unknown program is a usage error" 2 $?
"$cli" import thunderbird --folder >/dev/null 2>&1
expect_eq "--folder without DIR is a usage error" 2 $?

"$cli" import thunderbird --yes >/dev/null 2>"$TEST_ROOT/err"
expect_eq "no Thunderbird folder exits 1" 1 $?
expect_eq "no Thunderbird folder says so" 1 "$(grep -c '^No Thunderbird profile was found' "$TEST_ROOT/err")"
expect_eq "no Thunderbird folder names where it looked" 1 \
  "$(grep -c -x -F "$HOME/.thunderbird/" "$TEST_ROOT/err")"

mkdir -p "$HOME/.thunderbird"
printf '[Profile0]\nIsRelative=1\nPath=../outside\n' >"$HOME/.thunderbird/profiles.ini"
mkdir -p "$HOME/outside"
printf 'user_pref("a", 1);\n' >"$HOME/outside/prefs.js"
"$cli" import thunderbird --yes >/dev/null 2>"$TEST_ROOT/err"
expect_eq "a profile path leaving the Thunderbird folder exits 1" 1 $?
expect_eq "a profile path leaving the Thunderbird folder is named" 1 \
  "$(grep -c 'leaves the Thunderbird folder' "$TEST_ROOT/err")"
expect_eq "the prefs.js outside is untouched" 'user_pref("a", 1);' "$(cat "$HOME/outside/prefs.js")"
rm -rf "$HOME/.thunderbird" "$HOME/outside"

profile="$HOME/.thunderbird/abcd.default-release"
mkdir -p "$profile"
cp "$data/tb_profiles.ini" "$HOME/.thunderbird/profiles.ini"
cp "$data/tb_prefs_neither.js" "$profile/prefs.js"

sigs="$TEST_ROOT/sigs/"
mkdir -p "$sigs"
"$cli" import thunderbird --folder "$sigs" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "without --yes nothing is imported" 1 $?
expect_eq "without --yes prefs.js is unchanged" "$(cat "$data/tb_prefs_neither.js")" "$(cat "$profile/prefs.js")"
expect_eq "without --yes the way out is named" 1 "$(grep -c -- '--yes' "$TEST_ROOT/err")"

"$cli" import thunderbird --folder "$sigs" --text --yes >"$TEST_ROOT/out" 2>"$TEST_ROOT/err"
expect_eq "import with --yes succeeds" 0 $?
expect_line "text signature in the given folder" \
  'user_pref("mail.identity.id1.sig_file", "'"$sigs"'SIG_nb_default.txt");'$'\r' "$(cat "$profile/prefs.js")"
expect_eq "success is reported on stdout" 1 "$(grep -c 'Signature imported to Thunderbird..' "$TEST_ROOT/out")"
expect_eq "the question went to stderr" 1 "$(grep -c 'ThunderBird should be shutdown before' "$TEST_ROOT/err")"

"$cli" import thunderbird --yes >/dev/null 2>&1
expect_line "default: the html signature in the stored signature folder" \
  'user_pref("mail.identity.id1.sig_file", "'"$NIMBREL_APPDIR"'/sigs/SIG_nb_default.htm");'$'\r' \
  "$(cat "$profile/prefs.js")"

"$cli" import thunderbird --undo >/dev/null

# A --folder that is no folder: refused with a message, nothing changed.
touch "$TEST_ROOT/a-file"
for client in thunderbird mutt; do
  for folder in "$TEST_ROOT/a-file" "$TEST_ROOT/missing/"; do
    "$cli" import "$client" --folder "$folder" --yes >/dev/null 2>"$TEST_ROOT/err"
    expect_eq "$client --folder $folder exits 1" 1 $?
    expect_eq "$client --folder $folder is named" 1 "$(grep -c -F "Nothing imported: " "$TEST_ROOT/err")"
  done
done
expect_line "a file as folder says so" "Nothing imported: $TEST_ROOT/a-file is not a folder." \
  "$("$cli" import mutt --folder "$TEST_ROOT/a-file" 2>&1)"
expect_line "a missing folder says so" \
  "Nothing imported: the signature folder $TEST_ROOT/missing/ does not exist." \
  "$("$cli" import thunderbird --folder "$TEST_ROOT/missing/" --yes 2>&1)"
expect_eq "prefs.js untouched by the refusals" "$(cat "$data/tb_prefs_neither.js")" "$(cat "$profile/prefs.js")"
expect_eq "no record made by the refusals" "" "$(ls "$XDG_DATA_HOME/nimbrel/mail-setup" 2>/dev/null | grep -v locks)"
expect_eq "undo gives back the profile's prefs.js from before the first import" \
  "$(cat "$data/tb_prefs_neither.js")" "$(cat "$profile/prefs.js")"

# Megabyte lines in ~/.muttrc: the hook scan names the hook, nothing crashes.
{
  printf 'send-hook "%s" "set signature=~/x"\n' "$(head -c 1000000 /dev/zero | tr '\0' a)"
  printf '%100000s\n' ''
  printf 'source ~/%s\n' "$(head -c 100000 /dev/zero | tr '\0' x)"
} >"$HOME/.muttrc"
cp "$HOME/.muttrc" "$TEST_ROOT/long-muttrc"
"$cli" clients >"$TEST_ROOT/out" 2>&1
expect_eq "clients with megabyte muttrc lines exits 0" 0 $?
# Under mutt and under NeoMutt, which reads ~/.muttrc too.
expect_eq "clients names the long hook" 2 "$(grep -c "^  warning: $HOME/.muttrc, line 1: a send-hook sets signature" "$TEST_ROOT/out")"
"$cli" import mutt >"$TEST_ROOT/out" 2>&1
expect_eq "import mutt with megabyte lines exits 0" 0 $?
expect_eq "import mutt names the long hook" 1 "$(grep -c "^Warning: $HOME/.muttrc, line 1: a send-hook" "$TEST_ROOT/out")"
"$cli" import mutt --undo >/dev/null
expect_eq "undo gives the long muttrc back" "" "$(cmp "$TEST_ROOT/long-muttrc" "$HOME/.muttrc")"
rm "$HOME/.muttrc"

"$cli" import outlook-express >/dev/null 2>"$TEST_ROOT/err"
expect_eq "no Outlook Express identity exits 1" 1 $?
expect_eq "no Outlook Express identity says so" 1 "$(grep -c 'no default Outlook Express identity' "$TEST_ROOT/err")"

# clients --undo-all: every client set up is undone in one command, before
# the package is removed; one that runs is refused and stops no other.
cp "$data/tb_prefs_neither.js" "$profile/prefs.js"
mkdir -p "$XDG_CONFIG_HOME/aerc"
printf '[Work]\nsource = imaps://x\n' >"$XDG_CONFIG_HOME/aerc/accounts.conf"
printf 'set realname="Ann"\n' >"$HOME/.muttrc"
"$cli" clients --undo-all >"$TEST_ROOT/out" 2>&1
expect_eq "undo-all with nothing set up succeeds" 0 $?
expect_eq "undo-all with nothing set up says so" "Nothing to undo: Nimbrel has set up no mail client." \
  "$(cat "$TEST_ROOT/out")"
for client in thunderbird aerc mutt; do
  "$cli" import "$client" --yes >/dev/null 2>&1
  expect_eq "$client set up for undo-all" 0 $?
done
# NeoMutt reads ~/.muttrc too: it shares mutt's block and counts as set up.
expect_eq "three clients set up, and NeoMutt with mutt" 4 "$("$cli" clients | grep -c ', set up$')"
mkdir -p "$TEST_ROOT/bin"
cp "$(command -v sleep)" "$TEST_ROOT/bin/aerc"
"$TEST_ROOT/bin/aerc" 30 &
running=$!
"$cli" clients --undo-all >"$TEST_ROOT/out" 2>"$TEST_ROOT/err"
expect_eq "undo-all with a client running exits 1" 1 $?
expect_eq "the running client is named" 1 "$(grep -c '^aerc: ' "$TEST_ROOT/err")"
expect_eq "the others are undone" "thunderbird mutt" "$(cut -d: -f1 "$TEST_ROOT/out" | xargs)"
expect_eq "Thunderbird's prefs.js is back" "$(cat "$data/tb_prefs_neither.js")" "$(cat "$profile/prefs.js")"
expect_eq "the muttrc is back" 'set realname="Ann"' "$(cat "$HOME/.muttrc")"
kill "$running"
wait "$running" 2>/dev/null
"$cli" clients --undo-all >"$TEST_ROOT/out" 2>&1
expect_eq "undo-all once the client has ended" 0 $?
expect_eq "only aerc was left to undo" "aerc" "$(cut -d: -f1 "$TEST_ROOT/out" | sort -u | xargs)"
expect_eq "aerc's accounts.conf is back" "$(printf '[Work]\nsource = imaps://x')" \
  "$(cat "$XDG_CONFIG_HOME/aerc/accounts.conf")"
expect_eq "nothing set up any more" 0 "$("$cli" clients | grep -c ', set up$')"
"$cli" clients --undo >/dev/null 2>&1
expect_eq "clients with another option is a usage error" 2 $?

# GNOME's data server writes this source for every user of the desktop: with
# no evolution program (PATH holds none here) it is no Evolution. A system
# Flatpak of Evolution on the machine would be one.
sources="$XDG_CONFIG_HOME/evolution/sources"
mkdir -p "$sources"
printf '[Data Source]\nDisplayName=Default Proxy Settings\nEnabled=true\nParent=\n\n[Proxy]\nMethod=default\n' \
  >"$sources/system-proxy.source"
if [ ! -e /var/lib/flatpak/app/org.gnome.Evolution ]; then
  expect_line "system-proxy.source alone: Evolution not found" \
    "evolution: not found, no configuration, looked in $sources, $HOME/.var/app/org.gnome.Evolution/config/evolution/sources, not set up" \
    "$(PATH="$TEST_ROOT/no-programs" "$cli" clients)"
fi
rm -rf "$XDG_CONFIG_HOME/evolution"

finish
