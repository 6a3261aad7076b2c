#!/usr/bin/env bash
# `nimbrel-cli template save` in one process while another keeps seeding the
# catalogue (`nimbrel-cli templates`, as every start of a command or of the
# tray does). Every save the program acknowledged keeps its display name:
# seeding never writes a file name over a name saved meanwhile.
#
#   tests/stress/seed_save_race.sh NIMBREL-CLI [COUNT]   (COUNT default 300)
cli="$1"
count="${2:-300}"
source "$(dirname "$0")/../cli/lib.sh"
source "$(dirname "$0")/template_model.sh"
isolate

printf '<p>%%WEATHER%%</p>\r\n' >"$NIMBREL_APPDIR/templates/nb_html.htm"
model="$(template_model)"
"$cli" templates >/dev/null || exit 1

(
  while [ ! -e "$TEST_ROOT/stop" ]; do
    "$cli" templates >/dev/null 2>&1
  done
) &
seeder=$!

declare -A saved=()
for ((i = 1; i <= count; i++)); do
  file="$("$cli" template save "Race $i" <<<"$model" 2>/dev/null)" && saved[$file]="Race $i"
done
touch "$TEST_ROOT/stop"
wait "$seeder"
echo "$count saves while seeding, ${#saved[@]} acknowledged"
expect_eq "every save acknowledged" "$count" "${#saved[@]}"

declare -A stored=()
while IFS=$'\t' read -r file name; do
  stored[$file]="$name"
done < <(stored_catalogue)
lost=0
for file in "${!saved[@]}"; do
  [ "${stored[$file]:-}" = "${saved[$file]}" ] || lost=$((lost + 1))
done
expect_eq "acknowledged names lost" 0 "$lost"
finish
