#!/usr/bin/env bash
# Windows call their subsystem's headless code: no file under src/*/ui/ holds
# SQL text, and none catches around a handler by hand (the kit's guarded
# runner does that), and none makes a date box of its own (a QDateEdit,
# QDateTimeEdit or QCalendarWidget: the kit's DateBox, from ui::namedDateEdit,
# keeps the date typed). Every command goes through the kit's gate: no window
# connects a button's clicked signal itself (ui::onCommand, a CommandRow), and
# a command that closes, cancels or exits (its caption or its name says so:
# "&Close (F7)", "Cance&l", cmdExit) or a bound F7 or Esc key is declared
# abandoning (ui::abandoning, ui::closeCommand, ui::Gate::Abandons), so that
# it checks no box. Files named in scripts/check-ui.allow are known offenders
# still to be moved onto the kit: they are reported as warnings only. It runs
# check-globals.sh too (no new users of the program-wide values).
set -uo pipefail
cd "$(dirname "$0")/.."
allow=scripts/check-ui.allow
sql='(\bSELECT\b[^;]*\bFROM\b|\bINSERT[[:space:]]+INTO\b|\bUPDATE[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]+SET\b|\bDELETE[[:space:]]+FROM\b)'
catchre='\bcatch[[:space:]]*\('
datebox='\bnew[[:space:]]+(QDateEdit|QDateTimeEdit|QCalendarWidget)\b'
clicked='&Q(PushButton|AbstractButton|ToolButton)::clicked\b'
# A command written as data: caption and name first.
closing='\{QStringLiteral\("(&?C&?l&?o&?s&?e|&?C&?a&?n&?c&?e&?l|&?E&?x&?i&?t)\b[^"]*"\), QStringLiteral\("[^"]*"\)|\{QStringLiteral\("[^"]*"\), QStringLiteral\("[cC][mM][dD](Close|Cancel|Exit)[^"]*"\)'
closingButton='onCommand\([A-Za-z_]*([cC]lose|[cC]ancel|[eE]xit)[A-Za-z0-9_]*,'
closingKey='bindKey\((QKeySequence\()?Qt::Key_(Escape|F7)\b'
abandons='abandoning\(|closeCommand\(|Gate::Abandons'
status=0
warned=0
for f in $(ls src/*/ui/*.h src/*/ui/*.cpp 2>/dev/null); do
    hits=$( { grep -nE "$sql" "$f" | sed 's/^/SQL text: /'; grep -nE "$catchre" "$f" | sed 's/^/hand-written catch: /'
              [ "$f" = src/core/ui/datebox.cpp ] || grep -nE "$datebox" "$f" | sed 's/^/date box of its own: /'
              [ "$f" = src/core/ui/kit.cpp ] || grep -nE "$clicked" "$f" | sed 's/^/a button connected past the gate (ui::onCommand): /'
              grep -nE "$closing|$closingButton|$closingKey" "$f" | grep -vE "$abandons" | sed 's/^/closing command not declared abandoning: /'; } )
    [ -z "$hits" ] && continue
    # The kit's own runner is the one place that catches.
    [ "$f" = src/core/ui/kit.cpp ] && [ -z "$(grep -nE "$sql" "$f")" ] && [ "$hits" = "$(grep -nE "$catchre" "$f" | sed 's/^/hand-written catch: /')" ] && continue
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
