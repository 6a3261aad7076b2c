#!/usr/bin/env bash
# Pictures of the main window and every settings page at scale 1, 1.5 and 2
# and with a 12-point desktop font, each on its own X server, written to
# docs/screenshots (optimised with optipng when it is installed).
#   tools/screenshots/layout_screenshots.sh <layout_shots> [folder]
set -euo pipefail
shots="$1"
out="${2:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}"
mkdir -p "$out"

# suffix, QT_SCALE_FACTOR, font size in points (empty: the default)
variants=("@1x 1 " "@1.5x 1.5 " "@2x 2 " "-12pt 1 12")
for variant in "${variants[@]}"; do
  read -r suffix scale points <<<"$variant"
  tmp="$(mktemp -d)"
  Xvfb -displayfd 1 -nolisten tcp -screen 0 1920x1200x24 >"$tmp/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n1 "$tmp/display")" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
    NIMBREL_SHOT_FONT_PT="${points:-}" "$shots" "$out" "$suffix" || status=$?
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
  [ "${status:-0}" = 0 ] || exit "$status"
done
if command -v optipng >/dev/null; then
  optipng -quiet -o2 -strip all "$out"/main-window@*.png "$out"/main-window-12pt.png \
    "$out"/settings-*@*.png "$out"/settings-*-12pt.png
fi
