#!/usr/bin/env bash
# One writer per table: SQL text that inserts into, updates or deletes from a
# table lives only in the folder of src/ that owns the table, as
# scripts/table-owners.txt lists them (a table written anywhere must be
# listed), and names the table in its text (never a placeholder filled at
# run time). Other folders call the owner's typed writer; there is no list of
# exceptions.
#   bash scripts/check-tables.sh [--src DIR] [--owners FILE] [--list]
# --list also prints every write it found, one a line:
#   write FOLDER TABLE FILE:LINE
# A DIR or FILE given is taken from the folder the command is run in.
set -uo pipefail
src=src
owners=scripts/table-owners.txt
list=0
while [ $# -gt 0 ]; do
    case "$1" in
        --src) src=$(realpath -ms -- "$2"); shift 2 ;;
        --owners) owners=$(realpath -ms -- "$2"); shift 2 ;;
        --list) list=1; shift ;;
        *) echo "usage: check-tables.sh [--src DIR] [--owners FILE] [--list]" >&2; exit 2 ;;
    esac
done
cd "$(dirname "$0")/.."

declare -A owner
while read -r kind table rest; do
    case "$kind" in
        ''|'#'*) continue ;;
        owner) owner[$table]=" $rest " ;;
        *) echo "check-tables: $owners: unknown line: $kind $table $rest" >&2; exit 2 ;;
    esac
done < "$owners"

# A write is SQL text inside a string: a quote, then on the same line the
# statement's verb and the table's name.
write='"[^"]*\b(INSERT[[:space:]]+INTO|INSERT[[:space:]]+OR[[:space:]]+[A-Z]+[[:space:]]+INTO|REPLACE[[:space:]]+INTO|UPDATE|DELETE[[:space:]]+FROM|TRUNCATE[[:space:]]+TABLE)[[:space:]]+[A-Z][A-Z0-9_]*\b'
status=0
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    # (the last word of the match, read without starting a program per hit)
    [[ $text =~ [[:space:]]([A-Z][A-Z0-9_]*)$ ]] && table=${BASH_REMATCH[1]}
    # (an INSERT's "ON CONFLICT ... DO UPDATE SET" names no table: the INSERT does)
    [ "$table" = SET ] && continue
    rel=${file#"$src"/}
    folder=${rel%%/*}
    [ $list -eq 1 ] && echo "write $folder $table $file:$line"
    if [ -z "${owner[$table]+x}" ]; then
        echo "error: $file:$line writes $table, which has no owner in $owners" >&2
        status=1
        continue
    fi
    case "${owner[$table]}" in *" $folder "*) continue ;; esac
    echo "error: $file:$line writes $table outside its owner (${owner[$table]# }); call the owner's writer" >&2
    status=1
done < <(grep -rnoE --include='*.cpp' --include='*.h' "$write" "$src" | grep -v '^Binary')

# A write whose table is named at run time (a placeholder such as %1 or a
# string joined on) hides its table from this check: refused everywhere.
named='"[^"]*\b(INSERT[[:space:]]+INTO|INSERT[[:space:]]+OR[[:space:]]+[A-Z]+[[:space:]]+INTO|REPLACE[[:space:]]+INTO|UPDATE|DELETE[[:space:]]+FROM|TRUNCATE[[:space:]]+TABLE)[[:space:]]+(%[0-9]|"[[:space:]]*\+)'
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    echo "error: $file:${rest%%:*} writes a table named at run time; name the table in the SQL text, in its owner" >&2
    status=1
done < <(grep -rnoE --include='*.cpp' --include='*.h' "$named" "$src" | grep -v '^Binary')

[ $status -eq 0 ] && echo "check-tables: passed" || echo "check-tables: FAILED" >&2
exit $status
