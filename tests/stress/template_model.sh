# A model for `nimbrel-cli template save`: every part shown, nothing styled.
template_model() {
  local plain="Bold=0;Italic=0;Underline=0;Styled=0;FontFamily=;FontSize=;FontColor=;BackColor="
  printf 'Shown: 1111111\n'
  for n in 1 2 3 4 5 6; do
    printf 'Field %s: %s\n' "$n" "$plain"
  done
  printf 'Table: Align=LEFT;CellColor=FFFFFF;BorderWidth=0;BorderColor=\nPicture: \nTextMode: no\n'
}

# The catalogue as "file<TAB>display name" lines, read from the store
# itself: nimbrel-cli templates would seed it first.
stored_catalogue() {
  sqlite3 -separator $'\t' "$XDG_CONFIG_HOME/nimbrel/registry.sqlite3" \
    "SELECT v.name, CAST(v.data AS TEXT) FROM vals v JOIN keys k ON v.key = k.id WHERE k.name = 'Sigs' ORDER BY v.id;"
}
