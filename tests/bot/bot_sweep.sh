#!/usr/bin/env bash
# Every shipped level, 200 seeds with each strategy: every run ends, and no check of the bot
# (a hang, a broken board, a level that never ends) finds a fault. Usage: bot_sweep.sh BOT
set -euo pipefail
bot=$1
runs=${SWEEP_RUNS:-200}
levels=$(find "$(dirname "$0")/../../assets/Resources/Levels" -name '*.json' | wc -l)
for strategy in greedy random; do
    out=$("$bot" --levels all --runs "$runs" --strategy "$strategy" --jobs "${SWEEP_JOBS:-2}" --timeout 120)
    played=$(grep -c "\"runs\":$runs," <<<"$out" || true)
    clean=$(grep -c '"failureCount":0,' <<<"$out" || true)
    if [ "$played" -ne "$levels" ] || [ "$clean" -ne "$levels" ]; then
        echo "$strategy: $played of $levels levels played, $clean without faults"
        grep -v '"failureCount":0,' <<<"$out" || true
        exit 1
    fi
    echo "$strategy: $levels levels x $runs runs, every run ended without a fault"
done
