#!/usr/bin/env bash
# The greedy and the search bot side by side on every shipped level: win rate with its 95 %
# interval and the moves (or seconds) left over the best 5 % and 15 % of runs, as a Markdown
# table for the README; with --lines FILE the bot's JSON lines are kept too, for
# tools/level_curve.py to plot. Usage: tools/strategy_table.sh FONDANT_LEVELS [RUNS] [LEVELS_DIR]
# [--lines FILE]
set -euo pipefail
keep=
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --lines) keep=$2; shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
tool=${args[0]}
runs=${args[1]:-200}
dir=${args[2]:-assets/Resources/Levels}
lines=$(mktemp)
trap 'rm -f "$lines"' EXIT
for file in $(ls "$dir"/*.json | sort -V); do
    for strategy in greedy search; do
        "$tool" estimate "$file" --runs "$runs" --strategy "$strategy" 2>/dev/null
    done
done >"$lines"
[ -n "$keep" ] && cp "$lines" "$keep"
python3 "$(dirname "$0")/level_curve.py" table "$lines"
