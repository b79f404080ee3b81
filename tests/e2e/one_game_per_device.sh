#!/bin/sh
# One game per player's data directory, with the real programs: a second game (and the SDK
# sample) on a running game's directory refuses at once and changes no file there; a game on
# another directory of the same server (a second device) runs; kill -9 frees the directory.
set -u
game=$1
sample=$2
dir=$3.$$
rm -rf "$dir" && mkdir -p "$dir" || exit 1
export OSTREL_HOST_ACCEPT_TERMS=2026-01
export OSTREL_HOST_CONFIG='{"latencyMs":{"min":0,"max":0}}'
first=
cleanup() { [ -n "$first" ] && kill -9 "$first" 2>/dev/null; }
trap cleanup EXIT
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$f"; done; exit 1; }
state() { (cd "$dir/device" && find . -type f ! -name fondant.lock -exec sha256sum {} + | sort;
           find . -mindepth 1 ! -name fondant.lock -printf '%p %s %T@ %m\n' | sort) ; }

start_first() {
    "$game" --headless --frames 100000000 --data-dir "$dir/device" --server-dir "$dir/server" \
        --player lock-player >"$dir/first.txt" 2>&1 &
    first=$!
    # Signed in once its account has progress; then wait until it has written what it writes
    # at start (the catalog cache), so the device stands still.
    i=0
    state >"$dir/now.txt"
    until ls "$dir"/device/accounts/*/progress.json >/dev/null 2>&1 && [ $i -gt 4 ] &&
        state | cmp -s - "$dir/now.txt"; do
        i=$((i + 1))
        [ $i -gt 120 ] && fail "the first game did not sign in" "$dir/first.txt"
        kill -0 "$first" 2>/dev/null || fail "the first game ended" "$dir/first.txt"
        state >"$dir/now.txt"
        sleep 0.5
    done
}

start_first
state >"$dir/before.txt"
"$game" --headless --frames 600 --data-dir "$dir/device" --server-dir "$dir/server" \
    --player lock-player >"$dir/second.txt" 2>"$dir/second.err"
[ $? -eq 1 ] || fail "the second game must exit with 1" "$dir/second.txt" "$dir/second.err"
grep -qx "fondant: Fondant is already running for this player." "$dir/second.err" ||
    fail "the second game must say why" "$dir/second.err"
[ -s "$dir/second.txt" ] && fail "the second game must not start" "$dir/second.txt"

"$sample" --accept-terms --data-dir "$dir/device" --server-dir "$dir/server" --wait 10 \
    >"$dir/sample.txt" 2>&1
[ $? -eq 1 ] || fail "the sample must refuse a running game's directory" "$dir/sample.txt"
grep -q "in use by another Fondant program" "$dir/sample.txt" || fail "the sample must say why" "$dir/sample.txt"

state >"$dir/after.txt"
cmp -s "$dir/before.txt" "$dir/after.txt" || { diff "$dir/before.txt" "$dir/after.txt"; fail "a refused start changed the device"; }

# Another device of the same player, on the same server, runs beside it.
"$game" --headless --frames 600 --data-dir "$dir/device2" --server-dir "$dir/server" \
    --player lock-player >"$dir/device2.txt" 2>&1 || fail "a second device must run" "$dir/device2.txt"
grep -q 'First frame of "HomeScene"' "$dir/device2.txt" || fail "the second device must get in" "$dir/device2.txt"

# kill -9 leaves the lock file behind but not the lock.
kill -9 "$first"
wait "$first" 2>/dev/null
first=
"$game" --headless --frames 600 --data-dir "$dir/device" --server-dir "$dir/server" \
    --player lock-player >"$dir/restart.txt" 2>&1 || fail "a start after kill -9 must run" "$dir/restart.txt"
grep -q 'First frame of "HomeScene"' "$dir/restart.txt" || fail "the restart must get in" "$dir/restart.txt"
rm -rf "$dir"
echo ok
