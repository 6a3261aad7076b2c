#!/usr/bin/env bash
# Checks a built nimbrel_VERSION_ARCH.deb: lintian without errors, the
# launcher (with TryExec) and the AppStream metainfo valid, every library the
# programs link named by a dependency and the programs' other needs by
# Depends and Recommends, and the programs working from a clean root the
# package was unpacked into: nimbrel-cli makes and prints a signature, the
# tray program starts under Xvfb, answers a second start, and asks for no
# update file in its first 30 s (the package has no update check of its
# own; a source build asks 10 s after the start).
#
#   tests/package/check_package.sh DEB

# Called back under xvfb-run with the unpacked root and the user set up:
# starts the tray program, then a second one that must hand over and end;
# the first runs on until 30 s after its start.
if [ "${1:-}" = "--tray" ]; then
  app="$2/usr/bin/nimbrel"
  started=$SECONDS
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
  remaining=$((30 - (SECONDS - started)))
  [ "$remaining" -gt 0 ] && sleep "$remaining"
  kill -0 "$first" 2>/dev/null && echo "still running 30 s after its start"
  kill "$first" 2>/dev/null
  wait "$first" 2>/dev/null
  exit 0
fi

# A web server on 127.0.0.1 that answers 404 to everything and writes the
# request line of each request to LOG; its port goes to PORT-FILE.
#   update_server PORT-FILE LOG
update_server() {
  exec perl -MIO::Socket::INET -e '
    my ($port_file, $log) = @ARGV;
    my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5, ReuseAddr => 1)
      or die "no server: $!";
    open(my $p, ">", "$port_file.tmp") or die; print $p $server->sockport(), "\n"; close $p;
    rename("$port_file.tmp", $port_file);
    while (my $client = $server->accept()) {
      my $line = <$client> // "";
      $line =~ s/\r?\n$//;
      open(my $l, ">>", $log) or die; print $l "$line\n"; close $l;
      while (my $header = <$client>) { last if $header =~ /^\r?\n$/; }
      print $client "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      close $client;
    }' "$1" "$2" </dev/null >/dev/null
}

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
launcher="$(cat "$root/usr/share/applications/nimbrel.desktop")"
expect_line "launcher runs the installed program" "Exec=/usr/bin/nimbrel" "$launcher"
expect_line "launcher is skipped once the program is removed" "TryExec=/usr/bin/nimbrel" "$launcher"

# What the programs run beside their libraries: the opener of the help and
# readme, the certificates of the https services; gdbus and gsettings for
# the Evolution set-up and Qt's Wayland plugin may be recommended.
field() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
for need in ca-certificates xdg-utils; do
  expect_line "Depends names $need" "$need" "$(field Depends)"
done
for want in libglib2.0-bin qt6-wayland; do
  expect_line "Depends or Recommends names $want" "$want" "$(field Depends; field Recommends)"
done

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

# The packaged manual page and bash completion name every command, option and
# mail client of the packaged nimbrel-cli's --help and usage (the completion
# is run, not read).
bash "$(dirname "$0")/../cli/docs_match_help_test.sh" "$cli" "$root/usr/share/man/man1/nimbrel-cli.1.gz" \
  "$root/usr/share/bash-completion/completions/nimbrel-cli" >"$TEST_ROOT/docs.log" 2>&1
docs_status=$?
expect_eq "manual page and completion match nimbrel-cli --help" 0 "$docs_status"
[ "$docs_status" -eq 0 ] || cat "$TEST_ROOT/docs.log"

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
requests="$TEST_ROOT/update-requests.log"
: >"$requests"
update_server "$TEST_ROOT/update-port" "$requests" &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$TEST_ROOT"' EXIT
for ((i = 0; i < 100; i++)); do
  [ -s "$TEST_ROOT/update-port" ] && break
  sleep 0.05
done
port="$(cat "$TEST_ROOT/update-port")"
for name in SigOnStart LaunchStartUp; do
  "$cli" config set-dword "$name" 0 >/dev/null
done
# As a user who kept the option on: a program with an update check of its
# own would ask the server 10 s after the start.
"$cli" config set-dword AutoUpdate 1 >/dev/null
"$cli" config set UpdateInfoAddress "http://127.0.0.1:$port/nimbrel/update.ini" >/dev/null
"$cli" config set-dword StartMin 1 >/dev/null
"$cli" config set CityState "Portland, Oregon" >/dev/null
out="$(xvfb-run -a bash "$0" --tray "$root")"
expect_line "the tray program runs under Xvfb" "first still running" "$out"
expect_line "a second start hands over and ends" "second start: 0" "$out"
expect_line "the tray program keeps running" "still running 30 s after its start" "$out"
expect_eq "no update file asked within 30 s of a start" "" "$(cat "$requests")"
# The server hears what it is asked: the check above could see a request.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /probe HTTP/1.0\r\n\r\n' >&3
cat <&3 >/dev/null
exec 3<&-
expect_line "the update server logs its requests" "GET /probe HTTP/1.0" "$(cat "$requests")"
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
finish
