#!/usr/bin/env bash
# Whether the repository's folder can be built in, said before anything is
# installed or built (scripts/test.sh and scripts/run-demo.sh run it first).
# Blanks and most other characters are fine; CMake and Qt's build steps take
# a ; " \ or # in the folder's path as their own syntax (a list, a quote, an
# escape, a comment) and stop with words that do not say so, as a line
# break does the generated build files.
#   check-folder.sh   exits 1, saying why and what to do, when it cannot
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
found=""
for c in ';' '"' '\' '#'; do
  case "$root" in *"$c"*) found+=" $c" ;; esac
done
case "$root" in *$'\n'*) found+=" a line break" ;; esac
[ -z "$found" ] && exit 0
echo "This repository is in $(printf '%q' "$root"), whose path holds:$found." >&2
echo "The build cannot run there: CMake and Qt's build steps take a ; \" \\ # or line break in a folder's path as their own syntax." >&2
echo "Clone or move the repository into a folder whose path has none of them (blanks are fine), and run the command there." >&2
exit 1
