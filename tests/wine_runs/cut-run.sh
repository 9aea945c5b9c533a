#!/usr/bin/env bash
# cut-run.sh WINE PROGRAM: runs PROGRAM's tests through the script WINE, in slots of their own. A run whose slot's Wine
# server is killed midway fails and says so in a line that names the slot, as does a program that ends with 1 having
# written nothing. The next run, as a second try makes it, passes in the slot whose server was killed. A program that
# Wine ends before it starts is started again.
set -Eeuo pipefail
trap 'echo "${0##*/}: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR
wine=$1 program=$2

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# The slots are kept beside the program, where a prefix can be made of links to the pristine one.
KOV_WINE_SLOTS=$(mktemp -d -p "$(dirname "$program")" slots.XXXXXX)
export KOV_WINE_SLOTS
logs=$KOV_WINE_SLOTS
# The keepers end their slots once these look idle.
clean_up() {
    local slot
    for slot in "$KOV_WINE_SLOTS"/*/; do
        [ -e "$slot/used" ] || continue
        touch --date=@0 "$slot/used"
        flock --wait 60 "$slot/keeper" true || echo "${0##*/}: the keeper of $slot did not end" >&2
    done
    rm -rf "$KOV_WINE_SLOTS"
}
trap clean_up EXIT

slot_of() { tr -d '\r' <"$1" | sed -n 's/^slot: //p'; }

"$wine" --private "$program" --gtest_filter=Runs.Pass >"$logs/whole" 2>&1 || {
    cat "$logs/whole" >&2
    fail "a whole run failed"
}

"$wine" --private "$program" --gtest_filter=Runs.WaitToBeCutShort >"$logs/cut" 2>&1 &
runner=$!
until slot=$(slot_of "$logs/cut") && [ -n "$slot" ]; do
    kill -0 $runner 2>/dev/null || { cat "$logs/cut" >&2 && fail "the run to be cut short ended by itself"; }
    sleep 0.05
done
WINEPREFIX=$slot/prefix wineserver --kill
status=0
wait $runner || status=$?
cat "$logs/cut"
[ $status != 0 ] || fail "the run cut short ended with 0"
grep -q "scripts/wine: .* ended with status .* before GoogleTest's closing line: its run was cut short (slot ${slot##*/})$" \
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

# Wine ends a program before any of its code runs when it finds the place of the program's shared memory taken.
mkdir "$logs/fake"
cat >"$logs/fake/wine" <<'END'
#!/usr/bin/env bash
if [ ! -e "${0%/*}/failed" ] && [[ " $* " == *" --gtest_filter=Runs.Pass "* ]]; then
    touch "${0%/*}/failed"
    echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
    exit 1
fi
exec /usr/bin/wine "$@"
END
chmod +x "$logs/fake/wine"
PATH=$logs/fake:$PATH "$wine" --private "$program" --gtest_filter=Runs.Pass >"$logs/again" 2>&1 || {
    cat "$logs/again" >&2
    fail "a program that Wine ended before it started failed"
}
cat "$logs/again"
grep -q "^scripts/wine: Wine ended .* before it started; starting it again (slot private-[0-9]*)$" "$logs/again" ||
    fail "the second start was not told"
