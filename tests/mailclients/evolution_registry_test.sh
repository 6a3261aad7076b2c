#!/usr/bin/env bash
# nimbrel-cli import evolution, read back by Evolution's own source registry
# on a private session bus. Skipped (77) when the registry is not installed.
cli="$1"
source "$(dirname "$0")/../cli/lib.sh"
own_process_table "$@"
isolate
[ -x /usr/libexec/evolution-source-registry ] && command -v dbus-run-session >/dev/null && command -v gdbus >/dev/null || exit 77

sources="$XDG_CONFIG_HOME/evolution/sources"
mkdir -p "$sources"
printf '[Data Source]\nDisplayName=ann@work.example\nEnabled=true\nParent=\n\n[Mail Identity]\nAddress=ann@work.example\nName=Ann\nSignatureUid=none\n' \
  >"$sources/ann.source"
"$cli" import evolution --text >/dev/null
expect_eq "set-up succeeds" 0 $?

# The bus starts the registry on the first call; prints every source's UID and
# data, then ends the registry and dconf by their process ids, so neither
# outlives the private bus.
list_sources() {
  local out="" pid name
  for _ in $(seq 1 50); do
    out="$(gdbus call --session --dest org.gnome.evolution.dataserver.Sources5 \
      --object-path /org/gnome/evolution/dataserver/SourceManager \
      --method org.freedesktop.DBus.ObjectManager.GetManagedObjects 2>/dev/null)" && break
    sleep 0.2
  done
  printf '%s\n' "$out"
  for name in org.gnome.evolution.dataserver.Sources5 ca.desrt.dconf; do
    pid="$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null | tr -dc 0-9)"
    pid="${pid#32}" # gdbus prints (uint32 PID,)
    [ -n "$pid" ] && kill "$pid" && while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  done
}
export -f list_sources
listing="$(timeout 60 dbus-run-session -- bash -c list_sources 2>/dev/null | tr ',' '\n')"

expect_eq "the registry lists the signature source" 1 "$(grep -c "'UID': <'nimbrel-weather'>" <<<"$listing")"
expect_eq "the source is called Nimbrel weather, plain text" 1 \
  "$(grep -c "DisplayName=Nimbrel weather.*MimeType=text/plain" <<<"$listing")"
expect_eq "the identity points at it" 1 "$(grep -c "Address=ann@work.example.*SignatureUid=nimbrel-weather" <<<"$listing")"

"$cli" import evolution --undo >/dev/null
expect_eq "undo removes the signature source" no "$([ -e "$sources/nimbrel-weather.source" ] && echo yes || echo no)"
identity_before="$(cat "$sources/ann.source")"

# With the registry running, the set-up and its undo go through it. One line
# per step: what the registry lists, then the key file of the signature.
through_registry() {
  local out evolution_pid
  out="$(list_sources_only)"
  echo "started $(grep -c "'UID': <'ann'>" <<<"$out")"
  # The Evolution mail window itself still stops the set-up.
  cp "$(command -v sleep)" "$TEST_ROOT/evolution"
  "$TEST_ROOT/evolution" 30 & evolution_pid=$!
  sleep 0.3
  out="$("$cli" import evolution --yes 2>&1)"
  echo "while-evolution-runs $? $(grep -c "Evolution is running" <<<"$out") $(registry_has_signature)"
  kill "$evolution_pid"; wait "$evolution_pid" 2>/dev/null
  mkdir -p "$TEST_ROOT/sigs"
  "$cli" import evolution --yes --folder "$TEST_ROOT/sigs/" >/dev/null 2>"$TEST_ROOT/err"
  echo "setup $?"; cat "$TEST_ROOT/err" >&2
  out="$(list_sources_only | tr ',' '\n')"
  echo "signature $(grep -c "DisplayName=Nimbrel weather.*MimeType=text/html" <<<"$out")"
  echo "identity $(grep -c "Address=ann@work.example.*SignatureUid=nimbrel-weather" <<<"$out")"
  echo "link $(readlink "$XDG_CONFIG_HOME/evolution/signatures/nimbrel-weather")"
  "$cli" import evolution --undo >/dev/null 2>"$TEST_ROOT/err"
  echo "undo $?"; cat "$TEST_ROOT/err" >&2
  out="$(list_sources_only | tr ',' '\n')"
  echo "after-undo $(registry_has_signature) $(grep -c "Address=ann@work.example.*SignatureUid=none" <<<"$out")"
  list_sources >/dev/null # ends the registry, which writes its files back
}
list_sources_only() {
  gdbus call --session --dest org.gnome.evolution.dataserver.Sources5 \
    --object-path /org/gnome/evolution/dataserver/SourceManager \
    --method org.freedesktop.DBus.ObjectManager.GetManagedObjects 2>/dev/null
}
registry_has_signature() { list_sources_only | grep -c "'UID': <'nimbrel-weather'>"; }
export -f through_registry list_sources_only registry_has_signature
export cli TEST_ROOT
steps="$(timeout 120 dbus-run-session -- bash -c 'list_sources_only >/dev/null; through_registry' 2>"$TEST_ROOT/bus-err")"
expect_line "the registry started" "started 1" "$steps"
expect_line "refused while the Evolution window runs, nothing created" "while-evolution-runs 1 1 0" "$steps"
expect_line "set-up through the registry succeeds" "setup 0" "$steps"
expect_line "the registry lists the HTML signature source" "signature 1" "$steps"
expect_line "the identity names it as its signature" "identity 1" "$steps"
expect_line "the signature file follows the default signature" \
  "link $TEST_ROOT/sigs/SIG_nb_default.htm" "$steps"
expect_line "undo through the registry succeeds" "undo 0" "$steps"
expect_line "undo removed the source and restored the identity" "after-undo 0 1" "$steps"
expect_eq "the identity's key file is as before" "$identity_before" "$(cat "$sources/ann.source")"
expect_eq "no signature source file is left" no "$([ -e "$sources/nimbrel-weather.source" ] && echo yes || echo no)"

# Two identities, the second by UID the default GSettings names: the set-up
# lands on that one, through the registry.
rm -f "$sources"/*.source
for uid in aaa zzz; do
  printf '[Data Source]\nDisplayName=%s@example\nEnabled=true\nParent=\n\n[Mail Identity]\nAddress=%s@example\nName=%s\n' \
    "$uid" "$uid" "$uid" >"$sources/$uid.source"
done
default_identity() {
  local out
  list_sources_only >/dev/null
  gsettings set org.gnome.Evolution.DefaultSources default-mail-identity zzz
  "$cli" import evolution --yes >/dev/null 2>"$TEST_ROOT/err"
  echo "default-setup $?"; cat "$TEST_ROOT/err" >&2
  out="$(list_sources_only | tr ',' '\n')"
  echo "default $(grep -c "Address=zzz@example.*SignatureUid=nimbrel-weather" <<<"$out")"
  echo "other $(grep -c "Address=aaa@example.*SignatureUid" <<<"$out")"
  "$cli" import evolution --undo >/dev/null 2>>"$TEST_ROOT/err"
  out="$(list_sources_only | tr ',' '\n')"
  echo "default-undone $(grep -c "SignatureUid" <<<"$out")"
  list_sources >/dev/null
}
export -f default_identity
steps="$(timeout 120 dbus-run-session -- bash -c default_identity 2>>"$TEST_ROOT/bus-err")"
expect_line "set-up with two identities succeeds" "default-setup 0" "$steps"
expect_line "the default identity signs with Nimbrel's" "default 1" "$steps"
expect_line "the first identity by UID is left alone" "other 0" "$steps"
expect_line "undo takes the signature out again" "default-undone 0" "$steps"
[ "$failures" -eq 0 ] || cat "$TEST_ROOT/bus-err"
finish
