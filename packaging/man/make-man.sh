#!/usr/bin/env bash
# Writes the manual pages klvr.1 and klvr-tool.1 from their templates here, with the options,
# arguments and commands taken from the programs' own --help, so that the pages list exactly
# what the programs take.
#   make-man.sh KLVR KLVR_TOOL OUTDIR VERSION DATADIR
set -euo pipefail
klvr=$1 tool=$2 out=$3 version=$4 datadir=$5
here="$(cd "$(dirname "$0")" && pwd)"
export QT_QPA_PLATFORM=offscreen

# troff escapes for plain help text: backslashes and hyphens.
escape() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g'; }

# The entries of one section of a help text ("Options:") as tagged paragraphs: an entry line
# starts with two blanks, its term and description are parted by two or more blanks, and more
# deeply indented lines continue the description.
entries() {
  escape | awk -v section="$1" '
    /^[^ ].*:$/ { inside = ($0 == section); next }
    !inside || /^ *$/ { next }
    /^  [^ ]/ {
      line = substr($0, 3)
      if (match(line, /   */)) { term = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
      else { term = line; text = "" }
      print ".TP"; print ".B " term
      if (text != "") print (text ~ /^[.\047]/ ? "\\&" : "") text
      next
    }
    { text = $0; sub(/^ +/, "", text); print (text ~ /^[.\047]/ ? "\\&" : "") text }'
}

# A command's description: the help text's lines after "Usage:" up to the first empty line.
description() {
  escape | awk 'NR == 1 { next } /^$/ { exit } { print (($0 ~ /^[.\047]/) ? "\\&" : "") $0 }'
}

# Replaces the line @NAME@ of the template on standard input by the file $2.
fill() { awk -v key="@$1@" -v file="$2" '$0 == key { while ((getline l < file) > 0) print l; next } { print }'; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
date="$(date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" '+%B %Y')"
subst() { sed -e "s|@KLVR_MAN_DATE@|$date|g" -e "s|@KLVR_VERSION@|$version|g" -e "s|@KLVR_DATADIR@|$datadir|g"; }

"$klvr" --help > "$work/klvr.help" 2> /dev/null
entries "Options:" < "$work/klvr.help" > "$work/klvr.options"
entries "Arguments:" < "$work/klvr.help" > "$work/klvr.arguments"
subst < "$here/klvr.1.in" | fill OPTIONS "$work/klvr.options" | fill ARGUMENTS "$work/klvr.arguments" > "$out/klvr.1"

"$tool" --help > "$work/tool.help" 2> /dev/null
entries "Options:" < "$work/tool.help" > "$work/tool.options"
: > "$work/tool.commands"
echo ".SH COMMANDS" >> "$work/tool.commands"
# The command names: the first word of each entry under "Commands:".
for command in $(awk '/^[^ ].*:$/ { inside = ($0 == "Commands:"); next } inside && /^  [^ ]/ { print $1 }' "$work/tool.help"); do
  "$tool" "$command" --help > "$work/command.help" 2> /dev/null
  # "Usage: PROGRAM [options] ARGUMENTS": the command's own name stands after the program's.
  usage="klvr-tool $command $(head -n 1 "$work/command.help" | sed -e 's/^Usage: [^ ]* //' | escape)"
  {
    echo ".SS \"$usage\""
    description < "$work/command.help"
    echo ".PP"
    echo "Arguments:"
    echo ".RS"
    entries "Arguments:" < "$work/command.help"
    echo ".RE"
    echo ".PP"
    echo "Options:"
    echo ".RS"
    entries "Options:" < "$work/command.help"
    echo ".RE"
  } >> "$work/tool.commands"
done
subst < "$here/klvr-tool.1.in" | fill OPTIONS "$work/tool.options" | fill COMMANDS "$work/tool.commands" > "$out/klvr-tool.1"
