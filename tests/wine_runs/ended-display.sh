#!/usr/bin/env bash
# ended-display.sh WINE PROGRAM: a slot whose display, Wine server, desktop or Wine's services have just ended is not
# used until its keeper has started them again, even while the process that held its desktop open lingers: the next
# run in it passes. What the keeper ends of a killed server's slot is the slot's Wine programs alone.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1 program=$2

stopped= others=
clean_up() {
    [ -z "$stopped" ] || kill -CONT $stopped 2>/dev/null || true
    [ -z "$others" ] || kill $others 2>/dev/null || true
    end_slots
}
trap clean_up EXIT
make_slots "$(dirname "$program")"
logs=$KOV_WINE_SLOTS

# run NAME: a run that shows a window, which needs the slot's display and desktop; its slot is in $ran_in.
run() {
    "$wine" --private "$program" --gtest_filter=Runs.ShowAWindow >"$logs/$1" 2>&1 || {
        cat "$logs/$1" >&2
        fail "the $1 run failed"
    }
    ran_in=$(slot_of "$logs/$1")
}

# The processes of the slot whose program matches the pattern.
processes_of() {
    local environment process
    for environment in $(grep -lsxz "KOV_WINE_SLOT=$slot" /proc/[0-9]*/environ || true); do
        process=${environment%/environ}
        [[ $(readlink "$process/exe" 2>/dev/null) != $1 ]] || echo "${process#/proc/}"
    done
}

# end SIGNAL PID...: ends the processes, and waits until they have ended; a run that started while one was still ending
# could find its display still answering.
end() {
    local signal=$1 process state tick
    shift
    kill -$signal "$@"
    for process; do
        for ((tick = 0; tick < 100; ++tick)); do
            read -r state 2>/dev/null <"/proc/$process/stat" && [[ $state != *") Z "* ]] || continue 2
            sleep 0.1
        done
        fail "$process did not end"
    done
}

# run_again NAME: the run after one of the slot's processes was ended. Now and then the keeper holds the slot for a
# moment to see whether it is idle, and a run then takes another.
run_again() {
    local try
    for try in 1 2 3; do
        run "$1"
        [ "$ran_in" != "$slot" ] || return 0
    done
    fail "no $1 run came to its slot"
}

run first
slot=$ran_in
display=$(processes_of '*/Xvfb')
[ -n "$display" ] || fail "the slot has no display"
end TERM $display
run_again "after its display ended"
grep -q "the display ended" "$slot/log" || fail "the slot's log does not tell that its display ended"

# The process that holds the desktop open reads the slot's "hold"; held still, it outlives its Wine server.
for process in $(processes_of '*wine*'); do
    [ "$(readlink "/proc/$process/fd/0" 2>/dev/null)" != "$slot/hold" ] || stopped+=" $process"
done
[ -n "$stopped" ] || fail "no process holds the desktop open"
kill -STOP $stopped
# Not the slot's Wine programs: one named like Wine but of a slot whose name differs (the slots' folder has a dot in
# its name, which a pattern would take for any character), and one of this slot that is not Wine's.
mkdir "$KOV_WINE_SLOTS/wine"
cp "$(command -v sleep)" "$KOV_WINE_SLOTS/wine/wine-other"
cp "$(command -v sleep)" "$KOV_WINE_SLOTS/wine/sleep"
[[ $slot == */slots.* ]] || fail "the slot's folder has no dot: $slot"
KOV_WINE_SLOT=${slot/\/slots./\/slotsx} "$KOV_WINE_SLOTS/wine/wine-other" 600 &
others+=" $!"
KOV_WINE_SLOT=$slot "$KOV_WINE_SLOTS/wine/sleep" 600 &
others+=" $!"
end KILL $(processes_of '*/wineserver*')
run_again "after its Wine server ended"
grep -q "Wine server killed or gone" "$slot/log" || fail "the slot's log does not tell that its Wine server ended"
for process in $others; do
    kill -0 $process 2>/dev/null || fail "the keeper ended $process, which is not one of its slot's Wine programs"
done

# Once Wine's explorer, which holds the desktop, has ended, no program can make a window there.
desktop=
for process in $(processes_of '*wine*'); do
    mapfile -d '' arguments <"/proc/$process/cmdline" || continue
    [[ ${arguments[0]:-} != *\\explorer.exe || ${arguments[1]:-} != /desktop ]] || desktop+=" $process"
done
[ -n "$desktop" ] || fail "the slot has no desktop"
end KILL $desktop
run_again "after its desktop ended"
grep -q "the desktop's explorer ended" "$slot/log" || fail "the slot's log does not tell that its desktop ended"

# Wine's services, once they have ended, would be started again by the next program that needs them, and would keep
# its output open: the keeper starts them again with the desktop.
services_of_slot() {
    local process
    for process in $(processes_of '*wine*'); do
        mapfile -d '' arguments <"/proc/$process/cmdline" || continue
        [[ ${arguments[0]:-} != *\\services.exe ]] || echo "$process"
    done
}
services=$(services_of_slot)
[ -n "$services" ] || fail "the slot has no services"
end KILL $services
run_again "after its services ended"
grep -q "Wine's services ended" "$slot/log" || fail "the slot's log does not tell that its services ended"
services=$(services_of_slot)
[ -n "$services" ] || fail "the slot has no services after the run"
for process in $services; do
    [ "$(readlink "/proc/$process/fd/2")" = "$slot/log" ] || fail "the run started the slot's services"
done
