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
# A write whose table is filled in at run time hides the table: refused, in
# the owner's folder too, while a row lock's FOR UPDATE is no write.
cp -r "$tmp/src" "$tmp/named"
printf '%s\n' 'QString sql = QStringLiteral("UPDATE %1 SET QUANTITY = 0").arg(table);' \
    'QString lock = QStringLiteral("SELECT QUANTITY FROM STOCKMAST FOR UPDATE");' > "$tmp/named/catalogue/named.cpp"
expect 1 "named/catalogue/named.cpp:1 writes a table named at run time" "$tree/owners.txt" "$tmp/named"
printf '%s\n' 'QString lock = QStringLiteral("SELECT QUANTITY FROM STOCKMAST FOR UPDATE");' > "$tmp/named/catalogue/named.cpp"
expect 0 "check-tables: passed" "$tree/owners.txt" "$tmp/named"
printf '%s\n' 'std::string sql = "DELETE FROM " + table;' > "$tmp/named/catalogue/named.cpp"
expect 1 "named/catalogue/named.cpp:1 writes a table named at run time" "$tree/owners.txt" "$tmp/named"
cp "$tree/owners.txt" "$tmp/excused.txt"
echo "pending STOCKMAST pos/sale.cpp" >> "$tmp/excused.txt"
expect 2 "unknown line: pending STOCKMAST pos/sale.cpp" "$tmp/excused.txt"
grep -v "owner TRANSACTIONS" "$tree/owners.txt" > "$tmp/unlisted.txt"
expect 1 "writes TRANSACTIONS, which has no owner" "$tmp/unlisted.txt" "$tmp/src"
# Names given relative are taken from the folder the check is run in.
out=$(cd "$tree" && bash "$check" --src src --owners owners.txt 2>&1)
code=$?
if [ "$code" != 1 ] || ! grep -qF -- "$tree/src/pos/sale.cpp:3 writes STOCKMAST outside its owner" <<< "$out"; then
    echo "FAIL: relative --src and --owners from the tree's folder: exit $code:" >&2
    echo "$out" >&2
    fail=1
fi
# --list names every write it found, with its folder, the owners' included,
# and still fails on the one outside its owner.
listed=$(bash "$check" --src "$tree/src" --owners "$tree/owners.txt" --list 2>/dev/null)
code=$?
for want in "write catalogue STOCKMAST $tree/src/catalogue/ledger.cpp:2" "write pos TRANSACTIONS $tree/src/pos/sale.cpp:2" \
            "write pos STOCKMAST $tree/src/pos/sale.cpp:3"; do
    grep -qxF -- "$want" <<< "$listed" || { echo "FAIL: --list did not print \"$want\":" >&2; echo "$listed" >&2; fail=1; }
done
[ "$(grep -c '^write ' <<< "$listed")" = 3 ] || { echo "FAIL: --list printed a comment as a write:" >&2; echo "$listed" >&2; fail=1; }
[ "$code" = 1 ] || { echo "FAIL: --list exited $code, wanted 1" >&2; fail=1; }
[ $fail -eq 0 ] && echo "test-check-tables: passed"
exit $fail
