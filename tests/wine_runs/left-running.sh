#!/usr/bin/env bash
# left-running.sh WINE: a run whose program leaves a process running that holds its output ends soon after the program
# has, with the program's status and output, and says that what that process writes is not shown.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1

make_slots "$PWD"
trap end_slots EXIT

started=$SECONDS status=0
"$wine" --private cmd /c "start /b ping -n 300 127.0.0.1 >nul & echo the program ran" >"$KOV_WINE_SLOTS/run" 2>&1 ||
    status=$?
took=$((SECONDS - started))
cat "$KOV_WINE_SLOTS/run"
[ $status = 0 ] || fail "the run ended with $status"
((took < 120)) || fail "the run took $took seconds: it waited for the process that its program left running"
grep -q "the program ran" "$KOV_WINE_SLOTS/run" || fail "the program's output is not shown"
grep -q "cmd ended, but a process that it started still holds its output" "$KOV_WINE_SLOTS/run" ||
    fail "the run did not say that it stopped copying the output"
