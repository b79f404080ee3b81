#!/usr/bin/env bash
# Installs the build tree under a staging directory with an unusual prefix and checks that
# what a player and a packager rely on holds there: the files are where a desktop looks for
# them, every program answers --help, --version and a bad option, the game plays a level from
# the installed assets, and the player's files go to XDG_DATA_HOME, never into the prefix.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/fondant-check
root="$scratch/stage$prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/stage" cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/fondant bin/fondant-bot bin/fondant-levels \
         share/fondant/Resources/game_configuration.json share/fondant/Resources/Levels/1.json \
         share/fondant/Sprites/RedCandy.svg share/fondant/Sounds/Swap.wav \
         share/applications/fondant.desktop share/icons/hicolor/scalable/apps/fondant.svg \
         share/metainfo/org.fondant.Fondant.metainfo.xml share/man/man6/fondant.6.gz \
         share/locale/de/LC_MESSAGES/fondant.mo share/locale/es/LC_MESSAGES/fondant.mo \
         share/doc/fondant/copyright share/doc/fondant/changelog.gz; do
    [ -f "$root/$f" ] || fail "$f is not installed"
done

# Each program the build makes is installed (fondant_program in its CMakeLists.txt).
for built in "$build"/bin/*; do
    [ -x "$built" ] && [ -f "$built" ] || continue
    [ -f "$root/bin/$(basename "$built")" ] || fail "$(basename "$built") is built but not installed"
done

# Every program, the ones added later too: help, version, one-line error, and a man page.
for program in "$root"/bin/*; do
    name=$(basename "$program")
    out=$("$program" --help) || fail "$name --help exits $?"
    case "$out" in "usage: $name"*) ;; *) fail "$name --help does not start with its usage" ;; esac
    for part in "Options:" "Exit status:" "Examples:"; do
        grep -q "^$part" <<<"$out" || fail "$name --help has no \"$part\""
    done
    "$program" --version | grep -q "^$name (Fondant) [0-9]" || fail "$name --version"
    status=0
    err=$("$program" --no-such-option 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 2 ] || fail "$name exits $status on an unknown option, not 2"
    [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q -- "--no-such-option" <<<"$err" ||
        fail "$name: the error for an unknown option is not one line naming it: $err"
    ls "$root"/share/man/man[16]/"$name".[16].gz >/dev/null 2>&1 || fail "$name has no man page"
done
if command -v man >/dev/null; then
    for page in "$root"/share/man/man[16]/*.gz; do
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
fi

# Played from somewhere else entirely, with no hint of where the assets are.
mkdir -p "$scratch/xdg" "$scratch/home" "$scratch/cwd"
before=$(cd "$scratch/stage" && find . | sort)
cd "$scratch/cwd"
# Nobody is at the consent screen: the shipped legal documents are accepted in advance.
terms=$(sed -n 's/.*"legalDocumentVersion" *: *"\([^"]*\)".*/\1/p' \
        "$root/share/fondant/StreamingAssets/config/ossdk_direct_config.json")
out=$(env -u FONDANT_ASSETS XDG_DATA_HOME="$scratch/xdg" HOME="$scratch/home" OSTREL_HOST_ACCEPT_TERMS="$terms" \
      OSTREL_HOST_CONFIG='{"latencyMs":{"min":0,"max":0}}' \
      "$root/bin/fondant" --headless --level 1 --frames 600 2>"$scratch/err") || fail "the game exits $?"
grep -q 'scene "GameScene"' <<<"$out" || fail "the game did not reach level 1: $out $(cat "$scratch/err")"
! grep -E '^\[(warning|error)\]' "$scratch/err" || fail "the game complained: $(cat "$scratch/err")"
[ -n "$(ls -A "$scratch/xdg/fondant" 2>/dev/null)" ] || fail "no player files in XDG_DATA_HOME/fondant"
stray=$(find "$scratch/home" "$scratch/cwd" -mindepth 1)
[ -z "$stray" ] || fail "files outside XDG_DATA_HOME: $stray"
[ "$before" = "$(cd "$scratch/stage" && find . | sort)" ] || fail "the game wrote into its install tree"

# The tools read the same installed assets.
out=$(env -u FONDANT_ASSETS "$root/bin/fondant-levels" check) || fail "fondant-levels check: $out"
grep -q "^$root/share/fondant/Resources/Levels/1.json: OK$" <<<"$out" ||
    fail "fondant-levels did not check the installed levels: $(head -2 <<<"$out")"
echo "installed and played from $prefix"
