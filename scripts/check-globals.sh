#!/usr/bin/env bash
# The program-wide values (g(), core/globals.h) only retreat: no source file
# under src/ uses g() unless it is named in scripts/check-globals.allow, the
# files that used it when the list was made. The list only shrinks: a file
# that no longer uses g() must come off it, and no name may be added that the
# list did not hold when it was first committed (a listed file moved with git
# keeps its place under its new path, renamed in the list). Hand values over
# as typed inputs and results, or read the session (core/session.h), instead.
#
#   check-globals.sh [ROOT]   ROOT: the tree to check (the repository's by default)
set -uo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2
allow=scripts/check-globals.allow
# (The parentheses in brackets: no backslash for an awk to read as an escape
# in a -v value, as gawk does.)
use='(^|[^A-Za-z0-9_])g[(][)]'
status=0

# Files that use g(), comments left aside (one pass over every file).
users=$(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk -v use="$use" '
    { sub(/\/\/.*$/, ""); if ($0 ~ use) { print FILENAME; nextfile } }')

for f in $users; do
    if ! grep -qxF "$f" "$allow" 2>/dev/null; then
        status=1
        echo "error: $f uses g(), and did not before: hand the value over typed or read the session" >&2
        grep -nE "$use" "$f" | sed 's/^/    /' >&2
    fi
done

if [ -f "$allow" ]; then
    while IFS= read -r f; do
        [ -z "$f" ] && continue
        if ! grep -qxF "$f" <<<"$users"; then
            status=1
            echo "error: $f no longer uses g() (or is gone): take it off $allow" >&2
        fi
    done <"$allow"
    # The list as first committed bounds it.
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        first=$(git log --diff-filter=A --format=%H -- "$allow" | tail -n 1)
        if [ -n "$first" ]; then
            # A listed file that moved (git sees the rename since the list was
            # first committed) keeps its place under its new path.
            bound=$(git show "$first:$allow" | awk -v renames="$(git diff -M --name-status --diff-filter=R "$first" -- src)" '
                BEGIN { n = split(renames, r, "\n"); for (i = 1; i <= n; i++) { split(r[i], f, "\t"); if (f[2] != "") to[f[2]] = f[3] } }
                { print (($0 in to) ? to[$0] : $0) }' | sort)
            added=$(comm -13 <(echo "$bound") <(sort "$allow"))
            if [ -n "$added" ]; then
                status=1
                echo "error: $allow only shrinks; these were added:" >&2
                echo "$added" | sed 's/^/    /' >&2
            fi
        fi
    fi
fi

[ $status -eq 0 ] && echo "check-globals: passed" || echo "check-globals: FAILED" >&2
exit $status
