#!/usr/bin/env bash
# The manual page and the bash completion of nimbrel-cli name exactly the
# commands, sub-commands and mail clients its --help and usage name, and
# every option; the completion is run, not read.
#
#   tests/cli/docs_match_help_test.sh CLI MANUAL-PAGE[.gz] COMPLETION
cli="$1"
manual="$2"
completion="$3"
source "$(dirname "$0")/lib.sh"
isolate
unset DISPLAY

help="$("$cli" --help)"
# The synopsis column of each command line: up to two spaces or the end.
synopses="$(grep -E '^  [a-z]' <<<"$help" | sed -E 's/^  //; s/  .*//')"
# A command's name: its leading lower-case words.
names="$(awk '{ n = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z-]*$/; i++) n = n (n ? " " : "") $i; print n }' <<<"$synopses")"
tops="$(cut -d' ' -f1 <<<"$names" | awk '!seen[$0]++')"
options="$(grep -oE -- '--[a-z-]+' <<<"$synopses" | sort -u)"
clients="$("$cli" import 2>&1 | sed -n 's/^usage: nimbrel-cli import //p' | tr '|' '\n')"
expect_eq "usage names the clients" 1 "$([ "$(wc -l <<<"$clients")" -ge 9 ] && echo 1)"
for listed in $("$cli" clients | sed -n 's/^\([a-z-]*\): .*/\1/p'); do
  expect_line "nimbrel-cli clients' $listed is in the usage" "$listed" "$clients"
done

sorted() { sort <<<"$1" | sed '/^$/d'; }

# The manual page's source: .B/.BI "name" entries under COMMANDS and
# MAIL CLIENTS, every \-\-option anywhere.
page="$(zcat -f "$manual" | sed 's/\\-/-/g')"
section() {
  awk -v s="$1" '/^\.SH / { on = ($0 == ".SH " s); next } on && /^\.TP/ { getline; print }' <<<"$page" |
    sed -E 's/^\.BI? "([^"]*)".*/\1/'
}
expect_eq "the manual page's commands are --help's" "$(sorted "$names")" "$(sorted "$(section COMMANDS)")"
expect_eq "the manual page's clients are the usage's" "$(sorted "$clients")" "$(sorted "$(section 'MAIL CLIENTS')")"
for option in $options --help --version; do
  expect_eq "the manual page names $option" 1 "$(grep -c -- "$option\b" <<<"$page" | sed 's/^[1-9][0-9]*$/1/')"
done

# The completion, run with stand-ins for bash-completion's helpers.
_init_completion() {
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD - 1]}"
  words=("${COMP_WORDS[@]}")
  cword=$COMP_CWORD
}
_filedir() { COMPREPLY=("<files$*>"); }
complete() { :; }
# shellcheck source=/dev/null
source "$completion"
completed() {
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _nimbrel_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
expect_eq "completes the commands" "$(sorted "$tops"$'\n'"--help"$'\n'"--version")" "$(sorted "$(completed "")")"
for top in $tops; do
  subs="$(awk -v t="$top" '$1 == t && NF == 2 { print $2 }' <<<"$names")"
  [ -n "$subs" ] && expect_eq "completes the sub-commands of $top" "$(sorted "$subs")" "$(sorted "$(completed "$top" "")")"
done
expect_eq "completes the clients of import" "$(sorted "$clients")" "$(sorted "$(completed import "")")"
# Each command's options, after its name and a first argument where it takes one.
while read -r synopsis; do
  name="$(awk '{ n = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z-]*$/; i++) n = n (n ? " " : "") $i; print n }' <<<"$synopsis")"
  own="$(grep -oE -- '--[a-z-]+' <<<"$synopsis" | sort -u)"
  [ -z "$own" ] && continue
  rest="${synopsis#"$name"}"
  read -ra args <<<"$name"
  [[ "$rest" =~ ^\ [A-Z] ]] && args+=(x)
  expect_eq "completes the options of $name" "$own" "$(sorted "$(completed "${args[@]}" --)")"
done <<<"$synopses"
expect_eq "--folder takes a folder" "<files-d>" "$(completed import mutt --folder "")"
expect_eq "--report takes a file" "<files>" "$(completed generate --report "")"
"$cli" config set Nimbrel_Test_Value x >/dev/null
expect_line "config get completes the stored names" "Nimbrel_Test_Value" "$(completed config get Nimbrel_T)"
finish
