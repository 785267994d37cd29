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
# it checks no box. No control's plain key (ui::onKey) is a function key: a
# command's key goes through the gate (ui::onCommandKey, bindKey). A command
# past the gate (ui::Gate::Own) is the help key (F1) or one of the few that
# touch no box or judge what is typed themselves (the files named below). A
# focus-out handler (ui::onFocusOut) shows no box and refuses nothing: a rule
# that may is a leave check (ui::onLeaving). Files named in
# scripts/check-ui.allow are known offenders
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
# Commands past the gate, and why: the sale screen dispatches its own keys and
# frame buttons; its split tenders' F2 does nothing; the discount prompt's
# Enter judges the percentage typed itself; a units box's F7 does nothing; the
# main menu's toolbar gives its menu's commands, which leave the box
# themselves; the kit defines the gate.
ownAllowed='^src/(sale/ui/(frmsales|salepartyframes|frmsalestenders|frmdiscount)|stock/ui/frmmanufacture|core/ui/(mainmenu|kit))[.](cpp|h)$'
# The gate's rules, read in one pass over every file: a function key bound with
# onKey, a command past the gate, a focus-out handler's statement (to its
# closing parenthesis) that shows a box or answers a refusal.
declare -A gateHits
while IFS=$'\t' read -r file hit; do
    gateHits[$file]+="$hit"$'\n'
done < <(awk -v own="$ownAllowed" '
    FNR == 1 { collecting = 0 }
    /onKey\([^;]*Qt::Key_F[0-9]+([^0-9]|$)/ { print FILENAME "\ta function key past the gate (ui::onCommandKey): " FNR ":" $0 }
    /Gate::Own/ && $0 !~ /Key_F1([^0-9]|$)/ && FILENAME !~ own { print FILENAME "\ta command past the gate (Gate::Own): " FNR ":" $0 }
    /onFocusOut\(/ && !collecting && FILENAME != "src/core/ui/kit.cpp" { collecting = 1; depth = 0; start = FNR; first = $0; text = "" }
    collecting {
        text = text $0 "\n"
        n = split($0, ch, "")
        for (i = 1; i <= n; i++) { if (ch[i] == "(") depth++; else if (ch[i] == ")") depth--; }
        if (depth <= 0) {
            if (text ~ /msgBox\(|askYesNo\(|showStandardError|refusedTo\(|refusedMovingOn\(|Leave::Refused/)
                print FILENAME "\ta focus-out handler that refuses or shows a box (ui::onLeaving): " start ":" first
            collecting = 0
        }
    }' $(ls src/*/ui/*.h src/*/ui/*.cpp 2>/dev/null))
# Every other rule, one grep over every file each, gathered per file in the
# order the rules are listed.
files=$(ls src/*/ui/*.h src/*/ui/*.cpp 2>/dev/null)
declare -A hitsOf
# gather LABEL: grep's "file:line:text" lines on stdin, kept as "LABEL line:text".
gather() {
    local label=$1 file rest
    while IFS= read -r line; do
        file=${line%%:*}; rest=${line#*:}
        hitsOf[$file]+="$label$rest"$'\n'
    done
}
gather 'SQL text: ' < <(grep -nHE "$sql" $files)
gather 'hand-written catch: ' < <(grep -nHE "$catchre" $files)
gather 'date box of its own: ' < <(grep -nHE "$datebox" $(grep -vxF src/core/ui/datebox.cpp <<<"$files"))
gather 'a button connected past the gate (ui::onCommand): ' < <(grep -nHE "$clicked" $(grep -vxF src/core/ui/kit.cpp <<<"$files"))
gather 'closing command not declared abandoning: ' < <(grep -nHE "$closing|$closingButton|$closingKey" $files | grep -vE "$abandons")
status=0
warned=0
for f in $files; do
    hits=$(printf '%s%s' "${hitsOf[$f]:-}" "${gateHits[$f]:-}")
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
