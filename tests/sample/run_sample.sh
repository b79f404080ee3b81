#!/bin/sh
# Runs fondant-sdk-sample twice on a fresh device and server: the first run makes the account and
# buys a coin pack, the second signs the same account in again and buys once more.
set -u
sample=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir" || exit 1
OSTREL_HOST_CONFIG='{"latencyMs":{"min":0,"max":0}}'
export OSTREL_HOST_CONFIG

check() { # run file pattern
    if ! grep -q -- "$3" "$2"; then
        echo "$1: expected a line with: $3"
        cat "$2"
        exit 1
    fi
}

"$sample" --data-dir "$dir/device" --server-dir "$dir/server" --wait 20 >"$dir/refused.txt" 2>&1
[ $? -eq 1 ] || { echo "a run without --accept-terms must stop at the consent"; cat "$dir/refused.txt"; exit 1; }
check refused "$dir/refused.txt" "run again with --accept-terms"

for run in first second; do
    if ! "$sample" --accept-terms --data-dir "$dir/device" --server-dir "$dir/server" --wait 20 >"$dir/$run.txt" 2>&1; then
        echo "$run run failed"
        cat "$dir/$run.txt"
        exit 1
    fi
    check $run "$dir/$run.txt" '^\[OstrelSDK\] ready: [0-9a-f]\{32\}$'
    check $run "$dir/$run.txt" 'grant reward handled=True: .*"gold":[1-9]'
done
# The sample starts at 120 coins and adds each purchase's gold once.
gold=$(sed -n 's/^purchase finished; the reward has "gold" \([0-9]*\)$/\1/p' "$dir/first.txt")
[ -n "$gold" ] || { echo "first: no gold in the reward"; cat "$dir/first.txt"; exit 1; }
check first "$dir/first.txt" "^cloud snapshot: .*\"wallet\":{\"coins\":$((120 + gold)),"
check second "$dir/second.txt" "^cloud snapshot: .*\"wallet\":{\"coins\":$((120 + 2 * gold)),"
if grep -q "TermsRequired" "$dir/second.txt"; then
    echo "second: the accepted documents were asked for again"
    exit 1
fi
echo "sample runs OK"
