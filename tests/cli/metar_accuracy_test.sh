#!/usr/bin/env bash
# The decoder against the weather service's own decoding of the corpus in
# tests/data: scripts/metar_accuracy.sh with its goals.
cli="$1"
root="$2"
source "$(dirname "$0")/lib.sh"
isolate
cp "$root/data/nws_us.txt" "$root/data/nws_int.txt" "$NIMBREL_APPDIR/"
bash "$root/scripts/metar_accuracy.sh" --check "$cli"
