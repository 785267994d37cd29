#!/usr/bin/env bash
# Windows call their subsystem's headless code: no file under src/*/ui/ holds
# SQL text, and none catches around a handler by hand (the kit's guarded
# runner does that), and none makes a date box of its own (a QDateEdit,
# QDateTimeEdit or QCalendarWidget: the kit's DateBox, from ui::namedDateEdit,
# keeps the date typed). Files named in scripts/check-ui.allow are known offenders
# still to be moved onto the kit: they are reported as warnings only. It runs
# check-globals.sh too (no new users of the program-wide values).
set -uo pipefail
cd "$(dirname "$0")/.."
allow=scripts/check-ui.allow
sql='(\bSELECT\b[^;]*\bFROM\b|\bINSERT[[:space:]]+INTO\b|\bUPDATE[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]+SET\b|\bDELETE[[:space:]]+FROM\b)'
catchre='\bcatch[[:space:]]*\('
datebox='\bnew[[:space:]]+(QDateEdit|QDateTimeEdit|QCalendarWidget)\b'
status=0
warned=0
for f in $(ls src/*/ui/*.h src/*/ui/*.cpp 2>/dev/null); do
    hits=$( { grep -nE "$sql" "$f" | sed 's/^/SQL text: /'; grep -nE "$catchre" "$f" | sed 's/^/hand-written catch: /'
              [ "$f" = src/core/ui/datebox.cpp ] || grep -nE "$datebox" "$f" | sed 's/^/date box of its own: /'; } )
    [ -z "$hits" ] && continue
    # The kit's own runner is the one place that catches.
    [ "$f" = src/core/ui/kit.cpp ] && [ -z "$(grep -nE "$sql" "$f")" ] && continue
    if [ -f "$allow" ] && grep -qxF "$f" "$allow"; then
        warned=$((warned + 1))
        echo "warning: $f (allowed for now):" >&2
    else
        status=1
        echo "error: $f:" >&2
    fi
    echo "$hits" | sed 's/^/    /' >&2
done
[ $warned -gt 0 ] && echo "check-ui: $warned allowed file(s) still to move onto the kit" >&2
[ $status -eq 0 ] && echo "check-ui: passed" || echo "check-ui: FAILED" >&2
# No file takes up the program-wide values anew.
bash scripts/check-globals.sh || status=1
exit $status
