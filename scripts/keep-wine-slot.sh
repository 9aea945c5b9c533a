#!/usr/bin/env bash
# Started by scripts/wine: keeps a slot's display, Wine server and desktop running until it has been idle for a while.
#
# The slot is ready while its file "ready" names running processes: the one that holds its desktop open, the desktop
# itself (Wine's explorer), Wine's services, the Wine server and the display. Only the keeper writes that file, for the
# desktop it has just seen start, and removes it before it ends a desktop, so no run starts on a Wine server that is
# going; a run also checks that each of them still runs, so none starts on one that has just ended either. A desktop,
# its services, server or display that ends by itself is started again. The slot's log tells each try that was given
# up and each new start.
# KOV_WINE_START_SECONDS says how long a desktop may take to start, KOV_WINE_DISPLAY_SECONDS how long the display may.
# scripts/wine hands the keeper the lock on the slot's file "keeper", taken, as its descriptor 8: a run that finds that
# lock free knows that no keeper is starting the slot any more. The keeper signals only processes started in its slot.
readonly slot=$KOV_WINE_SLOT idle_seconds=45 start_seconds=${KOV_WINE_START_SECONDS:-35}
readonly display_seconds=${KOV_WINE_DISPLAY_SECONDS:-20} tries=3 screen=1024x768x24

say() { echo "$(date -u +%T) $*"; }

# Whether a process runs: one that has ended but was not reaped yet does not.
runs() {
    local state
    read -r state 2>/dev/null <"/proc/$1/stat" && [[ $state != *") Z "* ]]
}

[ -e /proc/self/fd/8 ] || exec 8>"$slot/keeper"
flock 8
cd /

# Whether a process is one of the slot's: it runs, started in the slot. A pid seen before is checked again before it is
# signalled, since once that process has ended its pid may be another's.
of_slot() {
    runs "$1" && grep -qsxzF "KOV_WINE_SLOT=$slot" "/proc/$1/environ"
}

# Whether a process is the keeper's own child, and runs. Its environment cannot tell: it may be unreadable for a moment
# while the child starts a program. A child that runs must be ended before it is waited for, or the wait never ends.
own_child() {
    local stat fields
    read -r stat 2>/dev/null <"/proc/$1/stat" && [[ $stat != *") Z "* ]] || return 1
    read -ra fields <<<"${stat##*) }"
    [ "${fields[1]}" = $$ ]
}

xvfb=
# Starts the display. Xvfb chooses its number and writes it to the file "display", which is emptied first: Xvfb opens
# it only once it has started, and until then the number of the display that ended would be read, which another
# slot's display may have taken by now. It repeats no key: a key that a loaded machine's sender holds down past the
# repeat delay would reach the program more than once. Tests that want repeats send them.
open_display() {
    local deadline=$((SECONDS + display_seconds))
    : >"$slot/display"
    Xvfb -displayfd 7 -screen 0 $screen -nolisten tcp -noreset -r 7>"$slot/display" &
    xvfb=$!
    until [ -s "$slot/display" ]; do
        if ! runs $xvfb || [ $SECONDS -ge $deadline ]; then
            say "the display did not start within $display_seconds seconds"
            close_display
            return 1
        fi
        sleep 0.02
    done
    DISPLAY=:$(<"$slot/display")
    export DISPLAY
} 8>&- 9>&-

close_display() {
    ! own_child $xvfb || kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null || true
}

# The Wine programs and servers of the slot that run; a pattern for the program's name can narrow them.
wine_processes() {
    local environment process program
    for environment in $(grep -lsxzF "KOV_WINE_SLOT=$slot" /proc/[0-9]*/environ); do
        process=${environment%/environ}
        program=$(readlink "$process/exe" 2>/dev/null) || continue
        [[ ${program##*/} == ${1:-wine*} ]] && runs ${process#/proc/} && echo ${process#/proc/}
    done
}

# The desktop of the slot: Wine's explorer, started with the argument /desktop. Programs whose windows it no longer
# holds fail as they make one.
desktop_processes() {
    local process arguments
    for process in $(wine_processes); do
        mapfile -d '' arguments 2>/dev/null <"/proc/$process/cmdline" || continue
        if [[ ${arguments[0]:-} == *[\\/]explorer.exe && ${arguments[1]:-} == /desktop* ]]; then echo $process; fi
    done
}

# Wine's services of the slot. When they do not run, the first program that needs them starts them, and they keep the
# output that program was given open for as long as they live: the keeper's desktop starts them, never a run.
services_processes() {
    local process arguments
    for process in $(wine_processes); do
        mapfile -d '' arguments 2>/dev/null <"/proc/$process/cmdline" || continue
        if [[ ${arguments[0]:-} == *[\\/]services.exe ]]; then echo $process; fi
    done
}

holder= desktop= server=
services=
# Ends the desktop and its Wine server. Once the server has gone nothing of theirs is left to write in the slot, and
# the marks of the tries go too. A server that was killed leaves its programs waiting for it for ever: they are ended.
close_desktop() {
    rm -f "$slot/ready"
    if [ -n "$holder" ]; then
        ! own_child "$holder" || kill -KILL "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null || true
        holder=
    fi
    desktop=
    services=
    wineserver --kill 2>/dev/null
    wineserver --wait
    server=
    local left
    for left in $(wine_processes); do
        ! of_slot $left || kill -KILL $left 2>/dev/null
    done
    rm -f "$slot"/prefix/drive_c/started-*
} 8>&- 9>&-

# One try at a desktop. Its command shell marks the start in a file of this try's own at the root of the prefix's C:,
# which needs no other drive, then holds the desktop open by waiting for a line that never comes. A try given up can
# never mark the slot ready: only the keeper does, and only for the try it waits for.
open_desktop() {
    local mark=started-$1 deadline=$((SECONDS + start_seconds))
    close_desktop
    wineserver --persistent
    server=$(wine_processes 'wineserver*')
    if [ -z "$server" ] || [ "${server//[0-9]/}" ]; then
        say "try $1 of $tries: no Wine server, or more than one, started: ${server:-none}"
        return 1
    fi
    rm -f "$slot/hold" && mkfifo "$slot/hold"
    wine cmd /c "start /wait explorer /desktop & echo.>C:\\$mark & set /p line=" <>"$slot/hold" &
    holder=$!
    until [ -e "$slot/prefix/drive_c/$mark" ] && desktop=$(desktop_processes) && [ -n "$desktop" ] &&
        services=$(services_processes) && [ -n "$services" ]; do
        if ! runs $holder; then
            say "try $1 of $tries: the desktop ended as it started"
            return 1
        fi
        if [ $SECONDS -ge $deadline ]; then
            say "try $1 of $tries: the desktop did not start within $start_seconds seconds"
            return 1
        fi
        sleep 0.1
    done
    if [ "${desktop//[0-9]/}" ]; then
        say "try $1 of $tries: more than one desktop started: $desktop"
        return 1
    fi
    if [ "${services//[0-9]/}" ]; then
        say "try $1 of $tries: Wine's services started more than once: $services"
        return 1
    fi
    echo $holder $desktop $services $server $xvfb >"$slot/ready.new" && mv "$slot/ready.new" "$slot/ready"
} 8>&- 9>&-

# On a busy machine Wine's start sometimes hangs.
start_desktop() {
    local try
    for ((try = 1; try <= tries; ++try)); do
        ! open_desktop $try || return 0
    done
    close_desktop
    say "the desktop did not start in $tries tries"
    return 1
}

exec 9>"$slot/lock"
if open_display && start_desktop; then
    ticks=0
    while sleep 0.2 && [ -d "$slot" ]; do
        if ! runs $xvfb; then
            say "the display ended; starting it and the desktop again"
            close_desktop
            close_display
            open_display && start_desktop || break
            continue
        fi
        if ! runs $holder || ! runs $server; then
            say "the desktop ended, its Wine server killed or gone; starting it again"
            start_desktop || break
            continue
        fi
        if ! runs $desktop; then
            say "the desktop's explorer ended; starting the desktop again"
            start_desktop || break
            continue
        fi
        if ! runs $services; then
            say "Wine's services ended; starting the desktop again"
            start_desktop || break
            continue
        fi
        # Every third second: has nobody used the slot for a while?
        (((++ticks) % 15 == 0)) || continue
        flock --nonblock 9 || continue
        [ $(($(date +%s) - $(stat -c %Y "$slot/used"))) -lt $idle_seconds ] || break
        flock --unlock 9
    done
fi
close_desktop
close_display
