#!/usr/bin/env bash
# scripts/check-globals.sh on small fixture trees: each case sets a tree up,
# runs the check and says whether it must pass, and what its report names.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-globals.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A tree with one file that uses g() (listed) and one that does not, the
# list committed as it is.
fixture() {
    local t=$work/$1
    mkdir -p "$t/src/core" "$t/src/sales" "$t/scripts"
    printf 'void a() { g().TillNo = 1; }\n' >"$t/src/sales/old.cpp"
    printf 'int b() { return 2; }\n' >"$t/src/sales/clean.cpp"
    printf 'src/sales/old.cpp\n' >"$t/scripts/check-globals.allow"
    git -C "$t" init -q && git -C "$t" add -A && git -C "$t" -c user.name=t -c user.email=t@t commit -qm fixture
    echo "$t"
}

expect() {  # name, pass|fail, text the report must hold, then the tree
    local name=$1 want=$2 text=$3 tree=$4 out rc
    out=$(bash "$check" "$tree" 2>&1); rc=$?
    if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
        echo "FAIL $name: expected $want, got exit $rc:"; echo "$out" | sed 's/^/    /'; failed=1; return
    fi
    if [ -n "$text" ] && ! grep -qF "$text" <<<"$out"; then
        echo "FAIL $name: report lacks \"$text\":"; echo "$out" | sed 's/^/    /'; failed=1; return
    fi
    echo "ok   $name"
}

t=$(fixture today); expect "the tree as listed passes" pass "" "$t"

t=$(fixture newuser)
printf '#include "core/globals.h"\nint c() { return g().TillNo; }\n' >"$t/src/sales/new.cpp"
expect "a new file that uses g() fails" fail "src/sales/new.cpp uses g()" "$t"

t=$(fixture spreads)
printf 'int b() { return g().TillNo; }\n' >"$t/src/sales/clean.cpp"
expect "a file that did not use g() and now does fails" fail "src/sales/clean.cpp uses g()" "$t"

t=$(fixture lookalikes)
printf 'int c() { return debug().x + g2() + myg(); }  // once read g().TillNo\n' >"$t/src/sales/new.cpp"
expect "other names ending in g and a g() in a comment pass" pass "" "$t"

t=$(fixture stale)
printf 'void a() {}\n' >"$t/src/sales/old.cpp"
expect "a listed file that no longer uses g() must come off the list" fail "take it off" "$t"

t=$(fixture grows)
printf 'int b() { return g().TillNo; }\n' >"$t/src/sales/clean.cpp"
printf 'src/sales/clean.cpp\n' >>"$t/scripts/check-globals.allow"
expect "a name added to the list fails" fail "only shrinks" "$t"

t=$(fixture shrinks)
printf 'void a() {}\n' >"$t/src/sales/old.cpp"
: >"$t/scripts/check-globals.allow"
expect "a file moved off g() and off the list passes" pass "" "$t"

t=$(fixture moves)
mkdir -p "$t/src/sale"
git -C "$t" mv src/sales/old.cpp src/sale/old.cpp
printf 'src/sale/old.cpp\n' >"$t/scripts/check-globals.allow"
expect "a listed file moved with git and renamed in the list passes" pass "" "$t"

t=$(fixture moveunlisted)
mkdir -p "$t/src/sale"
git -C "$t" mv src/sales/old.cpp src/sale/old.cpp
expect "a listed file moved while the list keeps its old path fails" fail "src/sale/old.cpp uses g()" "$t"

t=$(fixture movesother)
mkdir -p "$t/src/sale"
git -C "$t" mv src/sales/old.cpp src/sale/old.cpp
printf 'int b() { return g().TillNo; }\n' >"$t/src/sales/clean.cpp"
printf 'src/sale/old.cpp\nsrc/sales/clean.cpp\n' >"$t/scripts/check-globals.allow"
expect "a move does not let another name onto the list" fail "only shrinks" "$t"

# Whichever awk the machine has: one that reads the escapes in a -v value,
# as gawk does ("\(" taken as "("), finds the same users as any other.
gawkish=$work/gawkish
mkdir -p "$gawkish"
realawk=$(command -v awk)
cat >"$gawkish/awk" <<EOS
#!/usr/bin/env bash
args=()
while [ \$# -gt 0 ]; do
    if [ "\$1" = -v ]; then args+=(-v "\$(printf '%s' "\$2" | sed 's/\\\\\([()]\)/\\1/g')"); shift 2; continue; fi
    args+=("\$1"); shift
done
exec "$realawk" "\${args[@]}"
EOS
chmod +x "$gawkish/awk"
t=$(fixture otherawk)
printf 'int c(int g) { for (int h : {g}) g += h; return g; }\n' >"$t/src/sales/new.cpp"
out=$(PATH="$gawkish:$PATH" bash "$check" "$t" 2>&1); rc=$?
if [ $rc -ne 0 ]; then
    echo "FAIL a name g, not called, passes with an awk that reads -v escapes: exit $rc:"; echo "$out" | sed 's/^/    /'; failed=1
else
    echo "ok   a name g, not called, passes with an awk that reads -v escapes"
fi

exit $failed
