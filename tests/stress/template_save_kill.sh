#!/usr/bin/env bash
# kill -9 of `nimbrel-cli template save` at random moments. Afterwards every
# template file in the folder has its display name in the catalogue (a save
# cut short leaves no template known only by its random file name), and
# every save the program acknowledged is there.
#
#   tests/stress/template_save_kill.sh NIMBREL-CLI [COUNT]   (COUNT default 200)
cli="$1"
count="${2:-200}"
source "$(dirname "$0")/../cli/lib.sh"
source "$(dirname "$0")/timing.sh"
source "$(dirname "$0")/template_model.sh"
isolate

folder="$NIMBREL_APPDIR/templates"
printf '<p>%%WEATHER%%</p>\r\n' >"$folder/nb_html.htm"
model="$(template_model)"
lifetime="$(run_time_us "$cli" template save "Timing" <<<"$model")"

declare -A acknowledged=()
killed=0
for ((i = 1; i <= count; i++)); do
  "$cli" template save "Kill $i" <<<"$model" >"$TEST_ROOT/out" 2>/dev/null &
  pid=$!
  sleep "$(random_delay "$lifetime")"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  case $? in
    0) acknowledged["$(cat "$TEST_ROOT/out")"]="Kill $i" ;;
    137) killed=$((killed + 1)) ;;
  esac
done
echo "$count saves of about $((lifetime / 1000)) ms, $killed killed while running, ${#acknowledged[@]} acknowledged"

declare -A stored=()
while IFS=$'\t' read -r file name; do
  stored[$file]="$name"
done < <(stored_catalogue)
orphans=0
for path in "$folder"/*.htm; do
  file="${path##*/}"
  [ "$file" = nb_html.htm ] && continue
  case "${stored[$file]:-}" in
    "Kill "* | Timing) ;;
    *) orphans=$((orphans + 1)); echo "orphan: $file" ;;
  esac
done
expect_eq "template files without their name" 0 "$orphans"
lost=0
for file in "${!acknowledged[@]}"; do
  [ "${stored[$file]:-}" = "${acknowledged[$file]}" ] && [ -f "$folder/$file" ] || lost=$((lost + 1))
done
expect_eq "acknowledged saves lost" 0 "$lost"
finish
