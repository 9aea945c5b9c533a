#!/usr/bin/env bash
# earlier-run.sh WINE: a process that an earlier run left running in its slot, holding none of that run's output, is
# ended before the next run starts there, since it would share that run's Wine server, and so is every process that one
# starts meanwhile; the slot's own desktop, server and services are left running, and the next run passes.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1

left=
starter=
end_left() {
    [ -z "$left" ] || kill -KILL "$left" 2>/dev/null || true
    [ -z "$starter" ] || kill -KILL -- "-$starter" 2>/dev/null || true
    end_slots
}
trap end_left EXIT
make_slots "$PWD"
slot=$KOV_WINE_SLOTS/private-0

"$wine" --private cmd /c echo the first run >"$KOV_WINE_SLOTS/first" 2>&1 || fail "the first run failed"
# As a program that the first run started and never ended would: in the slot's Wine server and on its display, marked
# as that run's, with its output elsewhere.
WINEPREFIX=$slot/prefix KOV_WINE_SLOT=$slot KOV_WINE_RUN=an-earlier-run DISPLAY=:$(<"$slot/display") \
    setsid wine ping -n 300 127.0.0.1 </dev/null >/dev/null 2>&1 &
left=$!
left_running() { grep -qsxzF "KOV_WINE_RUN=an-earlier-run" /proc/[0-9]*/environ; }
for _ in $(seq 300); do
    ! left_running || break
    sleep 0.1
done
left_running || fail "the process left from the earlier run did not start"
# And one that starts others as it goes, as a console program starts its console host: a process started between the
# run's look at the slot and its ending of what it saw is marked as the earlier run's too.
KOV_WINE_SLOT=$slot KOV_WINE_RUN=an-earlier-run setsid bash -c 'while :; do sleep 300 & sleep 0.01; done' \
    </dev/null >/dev/null 2>&1 &
starter=$!

status=0
"$wine" --private cmd /c echo the second run >"$KOV_WINE_SLOTS/second" 2>&1 || status=$?
cat "$KOV_WINE_SLOTS/second"
[ $status = 0 ] || fail "the second run ended with $status"
grep -q "the second run" "$KOV_WINE_SLOTS/second" || fail "the second run's output is not shown"
grep -q "ending what an earlier run left running in the slot" "$KOV_WINE_SLOTS/second" ||
    fail "the second run did not say that it ended what the earlier run left running"
grep -q "(slot private-0)" "$KOV_WINE_SLOTS/second" || fail "the second run did not run in the first run's slot"
! left_running || fail "the process that the earlier run left running lives on"
