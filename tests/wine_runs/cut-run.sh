#!/usr/bin/env bash
# cut-run.sh WINE PROGRAM: runs PROGRAM's tests through the script WINE, in slots of their own. A test run whose slot's
# Wine server is killed midway is started again once the slot is ready, twice at most, and the output of the try cut
# short is kept; one cut short each time fails and says so in a line that names the slot. A program that ends with 1
# having written nothing says so too. The next run passes in the slot whose server was killed. A program that Wine
# ends before it starts is started again, twice at most; one that may have run, never.
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1 program=$2

trap end_slots EXIT
make_slots "$(dirname "$program")"
logs=$KOV_WINE_SLOTS

"$wine" --private "$program" --gtest_filter=Runs.Pass >"$logs/whole" 2>&1 || {
    cat "$logs/whole" >&2
    fail "a whole run failed"
}

# cut_run TEST TIMES: runs the test, and kills its slot's Wine server each time that one of its first TIMES tries tells
# its slot. Its output is in $logs/cut, its status in $status, its slot in $slot and the tries in $tries.
cut_run() {
    local kills=0 runner
    # Emptied before the run starts, so that what an earlier run told is never read for it.
    : >"$logs/cut"
    (cd "$logs" && exec "$wine" --private "$program" --gtest_filter=Runs.$1) >>"$logs/cut" 2>&1 &
    runner=$!
    # A line is counted once it is whole, with the slot's number.
    local told='^slot: .*/private-[0-9]+'
    while kill -0 $runner 2>/dev/null; do
        tries=$(grep -cE "$told" "$logs/cut" || true)
        if [ $tries -gt $kills ] && [ $kills -lt $2 ]; then
            slot=$(slot_of "$logs/cut" | tail -n 1)
            WINEPREFIX=$slot/prefix wineserver --kill
            ((++kills))
        fi
        sleep 0.05
    done
    status=0
    wait $runner || status=$?
    tries=$(grep -cE "$told" "$logs/cut" || true)
    cat "$logs/cut"
    [ $kills = $2 ] || fail "the run of $1 ended by itself after $kills kills"
    [ "$(slot_of "$logs/cut" | sort -u)" = "$slot" ] || fail "the tries of $1 ran in more than one slot"
}

# A test run whose server ends as it runs, or ended just before, is started again once its slot is ready.
cut_run WaitToBeCutShortOnce 1
[ $status = 0 ] || fail "the run cut short once ended with $status"
[ $tries = 2 ] || fail "the run cut short once was tried $tries times"
grep -q "^scripts/wine: .* ended with status [0-9]* as its slot's desktop, Wine server or display ended; starting it again (slot ${slot##*/})$" \
    "$logs/cut" || fail "the second try was not told"
# The output of the try that was cut short is kept, with the command and the status.
kept=$(grep -l -- "--gtest_filter=Runs.WaitToBeCutShortOnce" "$KOV_WINE_SLOTS"/failed/*-"${slot##*/}".log) ||
    fail "the output of the try cut short was not kept"
grep -q "^ended with status [0-9]* in slot ${slot##*/}$" "$kept" &&
    grep -q "^\[ RUN      \] Runs.WaitToBeCutShortOnce" "$kept" ||
    fail "the kept output of the try cut short is not whole: $(cat "$kept")"

# One that is cut short each time fails after three tries, and says so.
cut_run WaitToBeCutShort 3
[ $status != 0 ] || fail "the run cut short ended with 0"
[ $tries = 3 ] || fail "the run cut short each time was tried $tries times"
grep -q "scripts/wine: .* ended with status .* before GoogleTest's closing line: its run was cut short, as its slot's desktop, Wine server or display ended (slot ${slot##*/})$" \
    "$logs/cut" || fail "the run cut short was not told as such"

# The slot's keeper starts its desktop again; the next run waits for it. Now and then the keeper holds the slot for a
# moment to see whether it is idle, and a run then takes another.
for try in 1 2 3; do
    "$wine" --private "$program" --gtest_filter=Runs.Pass >"$logs/next" 2>&1 || {
        cat "$logs/next" >&2
        fail "the run after the one cut short failed"
    }
    [ "$(slot_of "$logs/next")" != "$slot" ] || break
    [ $try != 3 ] || fail "no run after the one cut short came to its slot"
done
grep -q "starting it again" "$slot/log" || fail "the slot's log does not tell that its desktop was started again"

status=0
"$wine" --private cmd /c exit 1 2>"$logs/silent" || status=$?
cat "$logs/silent"
[ $status = 1 ] || fail "a program that ended with 1 came back with $status"
grep -q "^scripts/wine: cmd ended with status 1 and wrote nothing (slot private-[0-9]*)$" "$logs/silent" ||
    fail "a program that wrote nothing was not told as such"

# Wine ends a program before any of its code runs when it finds the place of the program's shared memory taken. The
# stand-in for wine counts its starts and, while it has failures left (the file "failures"), fails a start as it is
# told in the file "fails" before it starts the program: as Wine does before the program, or as a program that ran.
mkdir "$logs/fake"
cat >"$logs/fake/wine" <<'END'
#!/usr/bin/env bash
folder=${0%/*}
[[ " $* " == *" --gtest_filter=Runs.Pass "* ]] || exec /usr/bin/wine "$@"
echo >>"$folder/starts"
failures=$(<"$folder/failures")
if [ "$failures" -gt 0 ]; then
    echo $((failures - 1)) >"$folder/failures"
    printf '%b' "$(<"$folder/fails")" >&2
    exit 1
fi
exec /usr/bin/wine "$@"
END
chmod +x "$logs/fake/wine"
unstarted='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\r\n'

# fake_run FAILURES FAILS: runs Runs.Pass through the stand-in; its output is in $logs/fake/run, its status in $status.
fake_run() {
    echo "$1" >"$logs/fake/failures" && echo -n "$2" >"$logs/fake/fails" && rm -f "$logs/fake/starts"
    status=0
    PATH=$logs/fake:$PATH "$wine" --private "$program" --gtest_filter=Runs.Pass >"$logs/fake/run" 2>&1 || status=$?
    cat "$logs/fake/run"
    starts=$(wc -l <"$logs/fake/starts")
}

fake_run 1 "$unstarted"
[ $status = 0 ] || fail "a program that Wine ended before it started failed"
grep -q "^scripts/wine: Wine ended .* before it started; starting it again (slot private-[0-9]*)$" "$logs/fake/run" ||
    fail "the second start was not told"
[ "$starts" = 2 ] || fail "a program that Wine ended before it started was started $starts times, not twice"

fake_run 3 "$unstarted"
[ $status = 1 ] || fail "a program that never started ended with $status"
[ "$starts" = 3 ] || fail "a program that never started was started $starts times, not three"
grep -q "^scripts/wine: .* ended with status 1 before it started, three times (slot private-[0-9]*)$" \
    "$logs/fake/run" || fail "a program that never started was not told as such"

# A program that wrote a word of its own, or one that Wine ended for another reason, may have run: it is never started
# again, and its failure stands.
for fails in "a word of the program's own\n$unstarted" "${unstarted}a word of the program's own\n" \
    'err:virtual:map_view out of memory for allocation, base (nil) size 00100000\n'; do
    fake_run 1 "$fails"
    [ $status = 1 ] || fail "a program that may have run ended with $status ($fails)"
    [ "$starts" = 1 ] || fail "a program that may have run was started $starts times ($fails)"
    ! grep -q "before it started" "$logs/fake/run" || fail "a program that may have run was said not to have ($fails)"
done
