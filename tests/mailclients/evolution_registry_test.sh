#!/usr/bin/env bash
# nimbrel-cli import evolution, read back by Evolution's own source registry
# on a private session bus. Skipped (77) when the registry is not installed.
cli="$1"
source "$(dirname "$0")/../cli/lib.sh"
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
finish
