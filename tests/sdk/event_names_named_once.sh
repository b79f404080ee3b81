#!/bin/sh
# The seam's names are written once, in sdk/SdkEvents.h: event names, payload members, the
# catalog envelope's members and the codes and states the two sides exchange. A name typed as a
# literal anywhere else in the program compiles whatever its spelling and is silently never
# handled (or never matched).
set -eu
root=$1
header=$root/sdk/SdkEvents.h
names=$(sed -n 's/^ *static constexpr const char\* [A-Za-z]* = "\([A-Za-z_]*\)";.*$/\1/p' "$header" |
    sort -u | paste -sd'|')
[ -n "$names" ] || { echo "no names found in sdk/SdkEvents.h"; exit 1; }
for name in OnInitResult PurchaseVerified transactionKey redelivery error_code FINALIZED; do
    echo "|$names|" | grep -q "|$name|" || { echo "sdk/SdkEvents.h does not name $name"; exit 1; }
done
# Comments may quote a name; code may not. A line whose word only looks like one of the seam
# (SQLite's "ok", a tool's column) says so with the comment "not the seam's".
found=$(grep -rnE --include='*.cpp' --include='*.h' "\"($names)\"" \
    "$root/host" "$root/sdk" "$root/game" "$root/app" "$root/engine" |
    grep -v '/sdk/SdkEvents.h:' | grep -vE '^[^:]*:[0-9]+: *//' | grep -v "// not the seam's\$" || true)
if [ -n "$found" ]; then
    echo "names of the seam written as literals outside sdk/SdkEvents.h (use its constants):"
    echo "$found"
    exit 1
fi
