#!/usr/bin/env bash
# Checks a built nimbrel_VERSION_ARCH.deb: lintian without errors, the
# launcher and the AppStream metainfo valid, every library the programs link
# named by a dependency, and the programs working from a clean root the
# package was unpacked into: nimbrel-cli makes and prints a signature, the
# tray program starts under Xvfb and answers a second start.
#
#   tests/package/check_package.sh DEB

# Called back under xvfb-run with the unpacked root and the user set up:
# starts the tray program, then a second one that must hand over and end.
if [ "${1:-}" = "--tray" ]; then
  app="$2/usr/bin/nimbrel"
  "$app" >/dev/null 2>&1 &
  first=$!
  for ((i = 0; i < 150; i++)); do
    [ -S "$XDG_RUNTIME_DIR/nimbrel/instance.sock" ] && break
    sleep 0.1
  done
  "$app" >/dev/null 2>&1
  echo "second start: $?"
  sleep 0.5
  kill -0 "$first" 2>/dev/null && echo "first still running"
  kill "$first" 2>/dev/null
  wait "$first" 2>/dev/null
  exit 0
fi

deb="$1"
source "$(dirname "$0")/../cli/lib.sh"
isolate
root="$TEST_ROOT/root"
dpkg-deb -x "$deb" "$root" || exit 1

errors="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^E:')"
expect_eq "lintian errors" "" "$errors"
expect_eq "desktop-file-validate" "" \
  "$(desktop-file-validate "$root/usr/share/applications/nimbrel.desktop" | grep -v ': hint: ')"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/net.velmaro.nimbrel.metainfo.xml" >"$TEST_ROOT/as.log" 2>&1
expect_eq "appstreamcli validate" 0 "$?"
expect_line "launcher runs the installed program" "Exec=/usr/bin/nimbrel" \
  "$(cat "$root/usr/share/applications/nimbrel.desktop")"

# Each shared library the programs need comes from a package they depend on.
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')"
for exe in "$root"/usr/bin/*; do
  for lib in $(objdump -p "$exe" | awk '/NEEDED/ {print $2}'); do
    path="$(ldconfig -p | awk -v l="$lib" '$1 == l {print $NF; exit}')"
    # Merged /usr: dpkg may know the file under either name.
    owner="$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null | head -1 | cut -d: -f1)"
    expect_line "$(basename "$exe") needs $lib: its package $owner is a dependency" "$owner" "$depends"
  done
done

# The unpacked programs, run from the clean root with a fresh user.
cli="$root/usr/bin/nimbrel-cli"
expect_eq "nimbrel-cli --version" "nimbrel-cli (Nimbrel v1.00)" "$("$cli" --version)"
expect_eq "nimbrel --version" "nimbrel (Nimbrel v1.00)" "$("$root/usr/bin/nimbrel" --version)"
unset NIMBREL_APPDIR
"$cli" config set Sig_File nb_text.txt >/dev/null
"$cli" generate --report "$(dirname "$0")/../data/cli_twelve_lines.txt" >/dev/null
expect_eq "templates seeded from the unpacked share/nimbrel" 1 \
  "$([ -f "$XDG_DATA_HOME/nimbrel/templates/nb_text.txt" ] && echo 1)"
printed="$("$cli" print)"
echo "$printed" | head -3
expect_line "nimbrel-cli print: the weather line" \
  "$(printf 'Currently in Alabaster, Alabama Overcast, Light Rain; Mist 46F\u00b0(7.8C\u00b0) Wind:SSW (200'"'"') at 7mph (6KT)')" \
  "$(tr -d '\r' <<<"$printed")"

export XDG_RUNTIME_DIR="$TEST_ROOT/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
for name in SigOnStart AutoUpdate LaunchStartUp; do
  "$cli" config set-dword "$name" 0 >/dev/null
done
"$cli" config set-dword StartMin 1 >/dev/null
"$cli" config set CityState "Portland, Oregon" >/dev/null
out="$(xvfb-run -a bash "$0" --tray "$root")"
expect_line "the tray program runs under Xvfb" "first still running" "$out"
expect_line "a second start hands over and ends" "second start: 0" "$out"
finish
