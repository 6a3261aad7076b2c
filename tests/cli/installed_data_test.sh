#!/usr/bin/env bash
# nimbrel-cli installed under a prefix: the documents and station lists it
# refreshes in the user's data folder are a courtesy, so one that cannot be
# refreshed (after an upgrade, on a full disk) is named on stderr and print
# still gives the signature.
cli="$1"
source "$(dirname "$0")/lib.sh"
isolate
unset NIMBREL_APPDIR

prefix="$TEST_ROOT/prefix"
share="$prefix/share/nimbrel"
mkdir -p "$prefix/bin" "$share/templates"
cp "$cli" "$prefix/bin/nimbrel-cli"
installed="$prefix/bin/nimbrel-cli"
printf '%%WEATHER%%\r\n' >"$share/templates/nb_text.txt"
echo "readme v1" >"$share/readme.txt"
sigs="$TEST_ROOT/sigs"
mkdir -p "$sigs"
printf 'Sunny in Keene\n' >"$sigs/SIG_nb_default.txt"
"$installed" config set SigFolder "$sigs" >/dev/null
user="$XDG_DATA_HOME/nimbrel"
expect_eq "the readme was copied" "readme v1" "$(cat "$user/readme.txt")"

# An upgrade brings a newer readme; a folder in its place stops the copy
# for root too.
echo "readme v2, longer" >"$share/readme.txt"
rm "$user/readme.txt"
mkdir -p "$user/readme.txt/blocker"
out="$("$installed" print 2>"$TEST_ROOT/err")"
expect_eq "print with a blocked readme: exit status" 0 "$?"
expect_eq "print with a blocked readme: the signature" "Sunny in Keene" "$out"
expect_eq "print with a blocked readme: named on stderr" 1 "$(grep -c "$user/readme.txt" "$TEST_ROOT/err")"
rm -r "$user/readme.txt"

# A full disk: the data folder on a small tmpfs of a mount namespace of our
# own (as root, else in a user namespace), filled up before the upgrade.
as_mounter=(unshare -m)
[ "$(id -u)" -eq 0 ] || as_mounter=(unshare -rm)
if "${as_mounter[@]}" true 2>/dev/null; then
  echo "readme v3, longer still" >"$share/readme.txt"
  # shellcheck disable=SC2016
  "${as_mounter[@]}" bash -c '
    mount -t tmpfs -o size=256k tmpfs "$1" || exit 77
    "$2" print >/dev/null 2>&1
    head -c 1M /dev/zero >"$1/filler" 2>/dev/null
    echo "readme v4, longer than v3 was" >"$3/readme.txt"
    "$2" print >"$4/out" 2>"$4/err"
    echo $? >"$4/status"
    cat "$1/nimbrel/readme.txt" >"$4/readme"
  ' full "$XDG_DATA_HOME" "$installed" "$share" "$TEST_ROOT"
  if [ -f "$TEST_ROOT/status" ]; then
    expect_eq "print on a full disk: exit status" 0 "$(cat "$TEST_ROOT/status")"
    expect_eq "print on a full disk: the signature" "Sunny in Keene" "$(cat "$TEST_ROOT/out")"
    expect_line "print on a full disk: named on stderr" \
      "Cannot write $user/readme.txt: No space left on device ($user/readme.txt stays as it was)" \
      "$(cat "$TEST_ROOT/err")"
    expect_eq "print on a full disk: the older readme stays" "readme v3, longer still" "$(cat "$TEST_ROOT/readme")"
  else
    echo "SKIP: no tmpfs could be mounted here"
  fi
else
  echo "SKIP: no mount namespace here for the full-disk case"
fi
finish
