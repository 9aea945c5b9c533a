#!/usr/bin/env bash
# stuck-display.sh WINE: a slot whose display never starts fails its run soon and says why, and its keeper gives up,
# ending that display, so that it holds the slot no longer.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1

trap '[ -z "$KOV_WINE_SLOTS" ] || rm -rf "$KOV_WINE_SLOTS"' EXIT
make_slots "$PWD"

# A display that hangs as it starts, never telling its number.
mkdir "$KOV_WINE_SLOTS/bin"
printf '#!/bin/sh\nexec sleep 600\n' >"$KOV_WINE_SLOTS/bin/Xvfb"
chmod +x "$KOV_WINE_SLOTS/bin/Xvfb"

status=0 started=$SECONDS
PATH=$KOV_WINE_SLOTS/bin:$PATH KOV_WINE_DISPLAY_SECONDS=1 timeout 60 "$wine" --private cmd /c echo the program ran \
    >"$KOV_WINE_SLOTS/run" 2>&1 || status=$?
took=$((SECONDS - started))
cat "$KOV_WINE_SLOTS/run"
slot=$KOV_WINE_SLOTS/private-0
[ $status != 124 ] || fail "the run still waited for its slot after 60 seconds"
[ $status != 0 ] || fail "a run in a slot whose display never started passed"
[ $took -lt 30 ] || fail "the run took $took seconds to fail"
grep -q "the display could not be started; see $slot/log" "$KOV_WINE_SLOTS/run" || fail "the run did not say why it failed"
cat "$slot/log"
grep -q "the display did not start within 1 seconds" "$slot/log" || fail "the keeper's log does not tell it"
flock --wait 10 "$slot/keeper" true || fail "the keeper still holds the slot"
for environment in $(grep -lsxzF "KOV_WINE_SLOT=$slot" /proc/[0-9]*/environ || true); do
    [ "$(readlink "${environment%/environ}/exe" 2>/dev/null)" != "$(readlink -f "$(command -v sleep)")" ] ||
        fail "the display that never started was left running (${environment%/environ})"
done
