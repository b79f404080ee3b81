#!/usr/bin/env bash
# The greedy and the search bot side by side on every shipped level: win rate with its 95 %
# interval and the moves (or seconds) left over the best 5 % and 15 % of runs, as a Markdown
# table for the README. Usage: tools/strategy_table.sh FONDANT_LEVELS [RUNS] [LEVELS_DIR]
set -euo pipefail
tool=$1
runs=${2:-200}
dir=${3:-assets/Resources/Levels}
for file in $(ls "$dir"/*.json | sort -V); do
    for strategy in greedy search; do
        "$tool" estimate "$file" --runs "$runs" --strategy "$strategy" 2>/dev/null
    done
done | python3 -c '
import json, sys
rows = {}
for line in sys.stdin:
    e = json.loads(line)
    rows.setdefault(e["level"], {})[e["strategy"]] = e
def rate(e):
    return "%.1f %% (%.1f-%.1f)" % (100 * e["winRate"], 100 * e["low"], 100 * e["high"])
def left(e):
    unit = " s" if e["timed"] else ""
    return "%g / %g%s" % (round(e["best5MovesLeft"], 1), round(e["best15MovesLeft"], 1), unit)
print("| Level | Runs | Greedy win rate (95 % interval) | Search win rate (95 % interval) | Change | Greedy best 5 % / 15 % left | Search best 5 % / 15 % left |")
print("|---:|---:|---:|---:|---:|---:|---:|")
for level in sorted(rows):
    g, s = rows[level]["greedy"], rows[level]["search"]
    print("| %d | %d | %s | %s | %+.1f | %s | %s |" % (level, g["runs"], rate(g), rate(s),
          100 * (s["winRate"] - g["winRate"]), left(g), left(s)))
'
