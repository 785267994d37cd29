#!/usr/bin/env bash
# The table check on a small tree: a write outside the table's owner fails it
# and a write to a table nobody owns fails it; the owners' own writes and
# comments pass. The owner list holds owners only: a line excusing a write
# (as an allow-list would) is refused.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-tables.sh"
tree="$here/check-tables"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
expect() {  # expect <exit code> <text the output must hold> <owners file> [src dir]
    out=$(bash "$check" --src "${4:-$tree/src}" --owners "$3" 2>&1)
    code=$?
    if [ "$code" != "$1" ] || ! grep -qF -- "$2" <<< "$out"; then
        echo "FAIL: wanted exit $1 and \"$2\", got exit $code:" >&2
        echo "$out" >&2
        fail=1
    fi
}
expect 1 "src/pos/sale.cpp:3 writes STOCKMAST outside its owner" "$tree/owners.txt"
# Without the till's stock write, only the owners' writes and a comment are left.
cp -r "$tree/src" "$tmp/src"
grep -v "kStock" "$tree/src/pos/sale.cpp" > "$tmp/src/pos/sale.cpp"
expect 0 "check-tables: passed" "$tree/owners.txt" "$tmp/src"
cp "$tree/owners.txt" "$tmp/excused.txt"
echo "pending STOCKMAST pos/sale.cpp" >> "$tmp/excused.txt"
expect 2 "unknown line: pending STOCKMAST pos/sale.cpp" "$tmp/excused.txt"
grep -v "owner TRANSACTIONS" "$tree/owners.txt" > "$tmp/unlisted.txt"
expect 1 "writes TRANSACTIONS, which has no owner" "$tmp/unlisted.txt" "$tmp/src"
[ $fail -eq 0 ] && echo "test-check-tables: passed"
exit $fail
