#!/usr/bin/env bash
# Installs what is needed, builds Nimbrel and shows it at work on a shipped
# sample report.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cli="${NIMBREL_BUILD_DIR:-$root/build}/bin/nimbrel-cli"
sample="$root/data/samples/KEET.TXT"
echo "== nimbrel-cli parse $sample"
"$cli" parse "$sample"
