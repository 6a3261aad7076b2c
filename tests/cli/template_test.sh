#!/usr/bin/env bash
# nimbrel-cli template show and template save, end to end.
cli="$1"
templates="$2"
source "$(dirname "$0")/lib.sh"
isolate
cp -r "$templates/." "$NIMBREL_APPDIR/templates/"
folder="$NIMBREL_APPDIR/templates"

# The shipped templates load as the designer loads them.
for name in "Default Signature" "Centered Signature" "Eyes animated"; do
  out="$("$cli" template show "$name")"
  expect_eq "$name loads" 0 $?
  expect_line "$name is viewable only" "Editable: no" "$out"
  expect_line "$name is HTML" "TextMode: no" "$out"
done
out="$("$cli" template show "Text Only")"
expect_eq "Text Only loads" 0 $?
expect_line "Text Only is editable" "Editable: yes" "$out"
expect_line "Text Only is text" "TextMode: yes" "$out"
expect_line "Text Only shows its parts" "Shown: 1111110" "$out"
expect_line "Eyes animated names its picture" "Picture: eyes.gif" "$("$cli" template show "Eyes animated")"

"$cli" template show "Nobody" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "unknown name exits 1" 1 $?
expect_eq "unknown name is named" 1 "$(grep -c '"Nobody"' "$TEST_ROOT/err")"
echo "x" >"$folder/broken.htm"
"$cli" templates >/dev/null
rm "$folder/broken.htm" && ln -s "$TEST_ROOT/nowhere" "$folder/broken.htm"
"$cli" template show "broken.htm" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "unreadable template exits 1" 1 $?
expect_eq "unreadable template names the file" 1 "$(grep -c 'broken.htm' "$TEST_ROOT/err")"
rm "$folder/broken.htm"

plain="Bold=0;Italic=0;Underline=0;Styled=0;FontFamily=;FontSize=;FontColor=;BackColor="
# model SHOWN F1..F6 TABLE PICTURE TEXTMODE: a model in the show form
model() {
  printf 'Shown: %s\n' "$1"
  for n in 1 2 3 4 5 6; do
    shift
    printf 'Field %s: %s\n' "$n" "$1"
  done
  printf 'Table: %s\nPicture: %s\nEditable: yes\nTextMode: %s\n' "$2" "$3" "$4"
}
left="Align=LEFT;CellColor=FFFFFF;BorderWidth=0;BorderColor="
styled() { printf 'Bold=%s;Italic=%s;Underline=%s;Styled=1;FontFamily=%s;FontSize=%s;FontColor=%s;BackColor=%s' "$@"; }

cases=()
i=0
for font in "Arial" "Courier" "Comic Sans MS" "Georgia" "Impact" "Tahoma" "Times New Roman" "Trebuchet" "Verdana"; do
  f=("$plain" "$plain" "$plain" "$plain" "$plain" "$plain")
  f[$((i % 6))]="$(styled 0 0 0 "$font" "" "" "")"
  cases+=("$(model 1111111 "${f[@]}" "$left" "" no)")
  i=$((i + 1))
done
for size in 8 10 12 14 18; do
  cases+=("$(model 1111111 "$plain" "$plain" "$(styled 1 0 1 "" "$size" "" "")" "$plain" "$plain" "$plain" "$left" "" no)")
done
for biu in "1;Italic=0;Underline=0" "0;Italic=1;Underline=0" "0;Italic=0;Underline=1" "1;Italic=1;Underline=1"; do
  f="Bold=$biu;Styled=0;FontFamily=;FontSize=;FontColor=;BackColor="
  cases+=("$(model 1111111 "$f" "$f" "$f" "$f" "$f" "$f" "$left" "" no)")
done
cases+=("$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$(styled 0 0 0 "" "" "FF0000" "")" \
  "$(styled 0 1 0 "Verdana" "12" "0A0B0C" "00FF80")" "$left" "" no)")
for width in 0 1 2 3 4 5; do
  cases+=("$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" \
    "Align=LEFT;CellColor=C0FFEE;BorderWidth=$width;BorderColor=000000" "" no)")
done
for align in LEFT CENTER RIGHT; do
  cases+=("$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" \
    "Align=$align;CellColor=FFFFFF;BorderWidth=0;BorderColor=" "" no)")
done
cases+=("$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "nb_rain.png" no)")
for shown in 0000000 1000000 0100001 0010010 0001100 1010101 0111110; do
  cases+=("$(model "$shown" "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "" no)")
  cases+=("$(model "$shown" "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "" yes)")
done

n=0
for input in "${cases[@]}"; do
  n=$((n + 1))
  file="$("$cli" template save "Round trip $n" <<<"$input" 2>/dev/null)"
  expect_eq "case $n saved" 0 $?
  expect_eq "case $n reads back" "$input" "$("$cli" template show "Round trip $n")"
done

# A picture given by path is copied into the images folder.
mkdir -p "$TEST_ROOT/photos" && printf 'GIF89a picture bytes' >"$TEST_ROOT/photos/me.gif"
input="$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "$TEST_ROOT/photos/me.gif" no)"
"$cli" template save "With photo" <<<"$input" >/dev/null 2>&1
expect_eq "picture copied" "GIF89a picture bytes" "$(cat "$folder/images/me.gif")"
expect_line "picture named by file name" "Picture: me.gif" "$("$cli" template show "With photo")"
# A picture whose name needs escaping gets a plain one; another picture of a
# name in use gets a new name, the same picture again the one it has.
cp "$TEST_ROOT/photos/me.gif" "$TEST_ROOT/photos/q \"x\" & <y>.gif"
input="$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "$TEST_ROOT/photos/q \"x\" & <y>.gif" no)"
"$cli" template save "Quoted photo" <<<"$input" >/dev/null 2>&1
expect_line "plain picture name" "Picture: q_x_y.gif" "$("$cli" template show "Quoted photo")"
mkdir -p "$TEST_ROOT/other" && printf 'GIF89a other bytes' >"$TEST_ROOT/other/me.gif"
input="$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "$TEST_ROOT/other/me.gif" no)"
"$cli" template save "Other photo" <<<"$input" >/dev/null 2>&1
expect_line "another picture, a new name" "Picture: me-2.gif" "$("$cli" template show "Other photo")"
expect_eq "the first picture kept" "GIF89a picture bytes" "$(cat "$folder/images/me.gif")"
input="$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "$TEST_ROOT/photos/me.gif" no)"
"$cli" template save "Same photo" <<<"$input" >/dev/null 2>&1
expect_line "the same picture reused" "Picture: me.gif" "$("$cli" template show "Same photo")"

# show | save copies a template; the copy is the designer's own.
file="$("$cli" template show "Centered Signature" | "$cli" template save "My copy" 2>/dev/null)"
expect_eq "copy saved" 0 $?
expect_eq "copy has the same model" \
  "$("$cli" template show "Centered Signature" | sed 's/^Editable: no$/Editable: yes/')" \
  "$("$cli" template show "My copy")"
expect_line "templates lists the copy" "$file	My copy" "$("$cli" templates)"
"$cli" generate >/dev/null 2>&1
expect_eq "the generator fills the copy" 1 "$(ls "$NIMBREL_APPDIR/sigs" | grep -c "^SIG_$file\$")"

# Refusals: a taken name, an edit of a template the designer did not make.
count() { ls "$folder" | wc -l; }
before="$(count)"
"$cli" template show "My copy" | "$cli" template save "My copy" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "taken name exits 1" 1 $?
expect_eq "taken name message" 1 "$(grep -c 'Invalid Name, already exists' "$TEST_ROOT/err")"
"$cli" template show "Default Signature" | "$cli" template save "Default Signature" --edit >/dev/null 2>&1
expect_eq "edit of a shipped HTML template exits 1" 1 $?
"$cli" template show "Text Only" | "$cli" template save "No such" --edit >/dev/null 2>&1
expect_eq "edit of an unknown name exits 1" 1 $?

# --edit rewrites the same file.
edited="$("$cli" template show "My copy" | sed 's/^Shown: .*/Shown: 0000011/' | "$cli" template save "My copy" --edit 2>/dev/null)"
expect_eq "edit keeps the file" "$file" "$edited"
expect_line "edit took effect" "Shown: 0000011" "$("$cli" template show "My copy")"
text="$("$cli" template show "Text Only" | sed 's/^Shown: .*/Shown: 1000001/' | "$cli" template save "Text Only" --edit 2>/dev/null)"
expect_eq "shipped text template is edited in place" "nb_text.txt" "$text"
expect_eq "text template holds placeholders only" "--
%PERSONAL_MSG1%" "$(tr -d '\r' <"$folder/nb_text.txt")"

# Bad input exits 2 naming the line and writes nothing.
good="$(model 1111111 "$plain" "$plain" "$plain" "$plain" "$plain" "$plain" "$left" "" no)"
before="$(count)"
for bad in "s/^Shown: .*/Shown: 1111112/" "s/^Field 3: Bold=0/Field 3: Bold=2/" \
  "s/^Table: .*/Table: Align=LEFT;CellColor=12345;BorderWidth=0;BorderColor=/" \
  "s/^Table: .*/Table: Align=LEFT;CellColor=#FFFFFF;BorderWidth=0;BorderColor=/" \
  "s/^Table: .*/Table: Align=LEFT;CellColor=FFFFFF;BorderWidth=6;BorderColor=/" \
  "s/^Picture: .*/Picture: missing.png/" "s/^TextMode: no/TextMode: no\nColour: red/" "/^Field 6/d"; do
  "$cli" template save "Bad input" <<<"$(sed "$bad" <<<"$good")" >/dev/null 2>"$TEST_ROOT/err"
  expect_eq "bad input exits 2: $bad" 2 $?
  expect_eq "message names the line: $bad" 1 "$(grep -c 'line' "$TEST_ROOT/err")"
done
long="$(printf 'x%.0s' {1..101})"
for bad in "s/FontFamily=;/FontFamily=%COOKIE%%WEATHER%;/" "s/FontFamily=;/FontFamily=Arial;color:red;/" \
  "s/FontFamily=;/FontFamily=$long;/" "s/FontSize=;/FontSize=2147483648;/" "s/FontSize=;/FontSize=1000;/" \
  "s/FontFamily=;/FontFamily=\xC3\x28;/" "s/FontFamily=;/FontFamily=\x00;/" "s/^Picture: .*/Picture: \/etc\/passwd/"; do
  "$cli" template save "Bad input" < <(sed "$bad" <<<"$good") >/dev/null 2>"$TEST_ROOT/err"
  expect_eq "bad value exits 2: $bad" 2 $?
done
"$cli" template save "Bad input" < <(printf 'Shown: %0*d\n' 60000 0; sed 1d <<<"$good") >/dev/null 2>"$TEST_ROOT/err"
expect_eq "a long bad line exits 2" 2 $?
expect_eq "the message quotes a short piece" 1 "$(($(wc -c <"$TEST_ROOT/err") < 300))"
head -c 10000000 /dev/zero | "$cli" template save "Bad input" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "more than 64 KiB exits 2" 2 $?
expect_eq "the limit is named" 1 "$(grep -c '64 KiB' "$TEST_ROOT/err")"
for name in "x --><script>alert(1)</script><!--" "Work --> Home" "$(printf 'esc \033[31m')" "$(printf 'caf\xe9')" "$long"; do
  "$cli" template save "$name" <<<"$good" >/dev/null 2>"$TEST_ROOT/err"
  expect_eq "bad name exits 2: $name" 2 $?
  expect_eq "bad name message: $name" 1 "$(grep -c 'Invalid Name' "$TEST_ROOT/err")"
done
for name in "" "   "; do
  "$cli" template save "$name" <<<"$good" >/dev/null 2>"$TEST_ROOT/err"
  expect_eq "empty name exits 2: '$name'" 2 $?
  expect_eq "empty name message: '$name'" 1 "$(grep -c 'is empty' "$TEST_ROOT/err")"
done
expect_eq "bad input writes nothing" "$before" "$(count)"
expect_eq "bad names record nothing" 0 "$("$cli" templates | grep -c 'Bad input\|-->')"

"$cli" template show "Rich Text Format" >/dev/null 2>"$TEST_ROOT/err"
expect_eq "a rich-text template exits 1" 1 $?
expect_eq "a rich-text template is named as such" 1 "$(grep -c 'rich-text template' "$TEST_ROOT/err")"

finish
