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
  "$root/packaging/nimbrel.1"
  "$root/packaging/nimbrel-cli.1"
  "$root/packaging/net.velmaro.nimbrel.metainfo.xml"
  "$root/README.md"
)

for file in "$app" "${texts[@]}"; do
  if [ ! -s "$file" ]; then
    echo "FAIL: missing $file"
    failed=1
    continue
  fi
  for words in "${replaced[@]}"; do
    # The HTML and man pages may break a phrase over two lines.
    if tr '\n' ' ' <"$file" | tr -s ' ' | grep -a -q -i -F -- "$words"; then
      echo "FAIL: $file still says \"$words\""
      failed=1
    fi
  done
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
