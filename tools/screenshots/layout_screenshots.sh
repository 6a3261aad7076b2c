#!/usr/bin/env bash
# Pictures of the main window, every settings page and a message box at
# scale 1, 1.5 and 2
# and with a 12-point desktop font, each on its own X server, written to
# docs/screenshots as 256-colour PNGs.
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
# Small files: 256 colours are plenty for these pictures; optipng, when
# installed, packs them further.
for suffix in @1x @1.5x @2x -12pt; do
  for picture in "$out"/main-window"$suffix".png "$out"/settings-*"$suffix".png "$out"/box-warning"$suffix".png; do
    convert "$picture" -dither None -colors 256 "PNG8:$picture"
    if command -v optipng >/dev/null; then optipng -quiet -o2 -strip all "$picture"; fi
  done
done
