#!/usr/bin/env bash
# left-running.sh WINE: a run whose program leaves a process running that holds its output ends soon after the program
# has, with the program's status and output, and ends that process, which would otherwise live on in its slot.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1

trap end_slots EXIT
make_slots "$PWD"

started=$SECONDS status=0
"$wine" --private cmd /c "start /b ping -n 300 127.0.0.1 >nul & echo the program ran" >"$KOV_WINE_SLOTS/run" 2>&1 ||
    status=$?
took=$((SECONDS - started))
cat "$KOV_WINE_SLOTS/run"
[ $status = 0 ] || fail "the run ended with $status"
((took < 120)) || fail "the run took $took seconds: it waited for the process that its program left running"
grep -q "the program ran" "$KOV_WINE_SLOTS/run" || fail "the program's output is not shown"
grep -q "cmd left processes running that hold its output; ending them" "$KOV_WINE_SLOTS/run" ||
    fail "the run did not say that it ended what its program left running"
for process in $(grep -lsxzF "KOV_WINE_SLOT=$KOV_WINE_SLOTS/private-0" /proc/[0-9]*/environ || true); do
    process=${process%/environ}
    if tr '\0' ' ' <"$process/cmdline" 2>/dev/null | grep -qi ping; then
        fail "the process that the program left running lives on: ${process#/proc/}"
    fi
done
