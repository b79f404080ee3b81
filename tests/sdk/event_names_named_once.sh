#!/bin/sh
# The seam's event names are written once, in sdk/SdkEvents.h: a name typed as a literal
# anywhere else in the program compiles whatever its spelling and is silently never handled.
set -eu
root=$1
names=$(sed -n 's/^ *static constexpr const char\* \([A-Za-z]*\) = "\1";$/\1/p' "$root/sdk/SdkEvents.h" | paste -sd'|')
[ -n "$names" ] || { echo "no event names found in sdk/SdkEvents.h"; exit 1; }
# Comments may quote a name; code may not.
found=$(grep -rnE --include='*.cpp' --include='*.h' "\"($names)\"" \
    "$root/host" "$root/sdk" "$root/game" "$root/app" "$root/engine" |
    grep -v '/sdk/SdkEvents.h:' | grep -vE '^[^:]*:[0-9]+: *//' || true)
if [ -n "$found" ]; then
    echo "event names written as literals outside sdk/SdkEvents.h (use OstrelSDK::SdkEvents):"
    echo "$found"
    exit 1
fi
