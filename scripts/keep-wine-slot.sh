#!/usr/bin/env bash
# Started by scripts/wine: keeps a slot's display, Wine server and desktop running until it has been idle for a while.
readonly slot=$KOV_WINE_SLOT idle_seconds=45 start_seconds=35 screen=1024x768x24

exec 8>"$slot/keeper"
flock 8
cd /
Xvfb -displayfd 7 -screen 0 $screen -nolisten tcp -noreset 7>"$slot/display" 8>&- &
xvfb=$!
while [ ! -s "$slot/display" ] && kill -0 $xvfb; do sleep 0.02; done
DISPLAY=:$(<"$slot/display")
export DISPLAY

# The desktop stays open as long as one program uses it: this one waits for a line that never comes.
open_desktop() {
    wineserver --kill
    wineserver --wait
    wineserver --persistent
    rm -f "$slot/hold" && mkfifo "$slot/hold"
    wine cmd /c 'start /wait explorer /desktop & echo.>%WINECONFIGDIR:~4%\..\ready & set /p line=' <>"$slot/hold" &
    local deadline=$((SECONDS + start_seconds))
    until [ -e "$slot/ready" ]; do
        [ $SECONDS -lt $deadline ] || return
        sleep 0.1
    done
} 8>&-
# On a busy machine Wine's start sometimes hangs.
open_desktop || open_desktop || open_desktop

exec 9>"$slot/lock"
while sleep 3 && [ -d "$slot" ]; do
    flock --nonblock 9 || continue
    [ $(($(date +%s) - $(stat -c %Y "$slot/used"))) -lt $idle_seconds ] || break
    flock --unlock 9
done
wineserver --kill 8>&- 9>&-
kill $xvfb
