#!/usr/bin/env bash
# No text a user reads names Windows where Linux has its own words: the
# built tray program's strings, the readme, the help, the man pages, the
# AppStream description and the README. The new words are looked for in the
# program too, so a search that cannot see its texts fails instead of passing.
app="$1"
root="$2"
failed=0

replaced=(
  "Windows tray"
  "Windows startup"
  "when Windows starts"
  "using Windows settings"
  "Windows tasktray"
)
texts=(
  "$root/data/readme.txt"
  "$root/data/NimbrelHelp.html"
  "$root/packaging/nimbrel.1.in"
  "$root/packaging/nimbrel-cli.1.in"
  "$root/packaging/net.velmaro.nimbrel.metainfo.xml.in"
  "$root/README.md"
)

patterns=()
for words in "${replaced[@]}"; do
  patterns+=(-e "$words")
done

# Prints the phrases of `replaced` the file holds. The HTML and man pages may
# break a phrase over two lines: those are searched with their lines joined.
found_in() {
  if [ "$1" = "$app" ]; then
    grep -a -o -i -F "${patterns[@]}" -- "$1"
  else
    tr '\n' ' ' <"$1" | tr -s ' ' | grep -o -i -F "${patterns[@]}"
  fi
}

for file in "$app" "${texts[@]}"; do
  if [ ! -s "$file" ]; then
    echo "FAIL: missing $file"
    failed=1
    continue
  fi
  while IFS= read -r words; do
    echo "FAIL: $file still says \"$words\""
    failed=1
  done < <(found_in "$file" | sort -u)
done

for words in "Start Nimbrel minimized to the system tray" "Launch Nimbrel when I log in" \
  "Start Nimbrel when you log in, recommended." \
  "Retrieve connection automatically using the system proxy settings" \
  "switch active signatures from the system tray"; do
  if ! grep -a -q -F -- "$words" "$app"; then
    echo "FAIL: the program does not hold \"$words\""
    failed=1
  fi
done

[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
