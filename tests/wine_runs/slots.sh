# slots.sh: sourced by the Wine run tests: how they fail, slots of their own and their end.
trap 'echo "${0##*/}: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR

# A failure also tells the logs of the test's slots, which go with them.
fail() {
    echo "${0##*/}: $*" >&2
    [ -z "${KOV_WINE_SLOTS:-}" ] || tail -n +1 "$KOV_WINE_SLOTS"/*/log >&2 2>/dev/null || true
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/temporary.sh"

# make_slots FOLDER: the tests' slots, in a new folder below FOLDER, where a prefix can be made of links to the
# pristine one. The test's clean-up (end_slots, or the folder's removal where no keeper can be left) is set before.
KOV_WINE_SLOTS=
make_slots() {
    make_temporary KOV_WINE_SLOTS -d -p "$1" slots.XXXXXX
    export KOV_WINE_SLOTS
}

# The keepers end their slots once these look idle.
end_slots() {
    local slot
    [ -n "$KOV_WINE_SLOTS" ] || return 0
    for slot in "$KOV_WINE_SLOTS"/*/; do
        [ -e "$slot/used" ] || continue
        touch --date=@0 "$slot/used"
        flock --wait 60 "$slot/keeper" true || echo "${0##*/}: the keeper of $slot did not end" >&2
    done
    rm -rf "$KOV_WINE_SLOTS"
}

# slot_of OUTPUT: the slot that a run's output names.
slot_of() { tr -d '\r' <"$1" | sed -n 's/^slot: //p'; }
