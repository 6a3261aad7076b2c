#!/usr/bin/env bash
# Pictures of Nimbrel's icon in real StatusNotifierItem trays, on a private
# X server and session bus: xfce4-panel's Status Tray and the standalone
# gtk-sni-tray. Written to docs/screenshots.
#   tools/screenshots/tray_screenshots.sh <nimbrel> <nimbrel-cli>
set -euo pipefail
if [ -z "${NIMBREL_SHOT_BUS:-}" ]; then
  exec env NIMBREL_SHOT_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
app="$1" cli="$2"
out="$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots"
tmp="$(mktemp -d)"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; [ -n "${NIMBREL_SHOT_KEEP:-}" ] && echo "kept $tmp" || rm -rf "$tmp"; }
trap cleanup EXIT

Xvfb -displayfd 1 -nolisten tcp -screen 0 480x160x24 >"$tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"

for folder in home config data cache run app/templates config/xfce4/xfconf/xfce-perchannel-xml; do
  mkdir -p "$tmp/$folder"
done
chmod 700 "$tmp/run"
printf '<p>%%WEATHER%%</p>\r\n' >"$tmp/app/templates/nb_html.htm"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/run" NIMBREL_APPDIR="$tmp/app" QT_QPA_PLATFORM=xcb
# Services the bus starts (xfconfd) read the same configuration folder.
dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR DISPLAY
"$cli" config set CityState "Portland, Oregon" >/dev/null
for value in StartMin SigOnStart AutoUpdate LaunchStartUp; do "$cli" config set-dword "$value" 0 >/dev/null; done

# One panel along the top holding only the Status Tray.
cat >"$tmp/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML

"$app" /minimized >"$tmp/app.log" 2>&1 &
pids+=($!)
sleep 3

xfce4-panel --disable-wm-check >"$tmp/panel.log" 2>&1 &
panel=$!
pids+=("$panel")
sleep 8
if [ -n "${NIMBREL_SHOT_KEEP:-}" ]; then
  xwininfo -root -tree >"$tmp/tree-xfce.txt"
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames >"$tmp/names.txt"
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.GetAll org.kde.StatusNotifierWatcher >>"$tmp/names.txt" 2>&1 || true
fi
import -window root -crop 480x40+0+0 +repage "$out/tray-icon-xfce4-panel.png"
kill "$panel"
wait "$panel" 2>/dev/null || true
sleep 2

status-notifier-watcher >"$tmp/watcher.log" 2>&1 &
pids+=($!)
sleep 1
gtk-sni-tray-standalone >"$tmp/host.log" 2>&1 &
pids+=($!)
sleep 6
tray="$(xwininfo -root -tree | awk '/gtk-sni-tray-standalone/ { print $1; exit }')"
if [ -n "$tray" ]; then
  import -window "$tray" "$out/tray-icon-sni-standalone.png"
else
  import -window root -crop 480x40+0+0 +repage "$out/tray-icon-sni-standalone.png"
fi
echo "written: $out/tray-icon-xfce4-panel.png $out/tray-icon-sni-standalone.png"
