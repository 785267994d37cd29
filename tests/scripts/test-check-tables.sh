#!/usr/bin/env bash
# The table check on a small tree: a write outside the table's owner fails it,
# a pending line excuses only its own file and table, and a pending line that
# matches nothing fails it; the owners' own writes and comments pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-tables.sh"
tree="$here/check-tables"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
expect() {  # expect <exit code> <text the output must hold> <owners file>
    out=$(bash "$check" --src "$tree/src" --owners "$3" 2>&1)
    code=$?
    if [ "$code" != "$1" ] || ! grep -qF -- "$2" <<< "$out"; then
        echo "FAIL: wanted exit $1 and \"$2\", got exit $code:" >&2
        echo "$out" >&2
        fail=1
    fi
}
expect 1 "src/pos/sale.cpp:3 writes STOCKMAST outside its owner" "$tree/owners.txt"
cp "$tree/owners.txt" "$tmp/pending.txt"
echo "pending STOCKMAST pos/sale.cpp" >> "$tmp/pending.txt"
expect 0 "check-tables: passed" "$tmp/pending.txt"
echo "pending TRANSACTIONS catalogue/ledger.cpp" >> "$tmp/pending.txt"
expect 1 "no longer matches a write" "$tmp/pending.txt"
grep -v "owner TRANSACTIONS" "$tree/owners.txt" > "$tmp/unlisted.txt"
echo "pending STOCKMAST pos/sale.cpp" >> "$tmp/unlisted.txt"
expect 1 "writes TRANSACTIONS, which has no owner" "$tmp/unlisted.txt"
[ $fail -eq 0 ] && echo "test-check-tables: passed"
exit $fail
