#!/usr/bin/env bash
# given-up-start.sh WINE: a slot whose keeper gives up each start of its desktop, here at once, is never marked ready,
# however soon after that a given-up start comes up: the run fails at once, and the slot's log tells each try.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1

trap '[ -z "$KOV_WINE_SLOTS" ] || rm -rf "$KOV_WINE_SLOTS"' EXIT
make_slots "$PWD"

status=0
KOV_WINE_START_SECONDS=0 "$wine" --private cmd /c echo the program ran >"$KOV_WINE_SLOTS/run" 2>&1 || status=$?
cat "$KOV_WINE_SLOTS/run"
slot=$KOV_WINE_SLOTS/private-0
[ $status != 0 ] || fail "a run in a slot whose desktop never started passed"
grep -q "the display could not be started; see $slot/log" "$KOV_WINE_SLOTS/run" || fail "the run did not say why it failed"
! grep -q "the program ran" "$KOV_WINE_SLOTS/run" || fail "the program ran"
cat "$slot/log"
for try in 1 2 3; do
    grep -Eq "try $try of 3: the (desktop|Wine server) did not start within 0 seconds" "$slot/log" || fail "try $try is not logged"
done
grep -q "the desktop did not start in 3 tries" "$slot/log" || fail "the keeper's end is not logged"
[ ! -e "$slot/ready" ] || fail "the slot is marked ready"
! compgen -G "$slot/prefix/drive_c/started-*" >/dev/null || fail "the tries' marks are left"
