#!/usr/bin/env bash
# own-folders.sh WINE: a private run reaches the host's files through drives that show the current folder and a folder
# that a variable KOV_... names, Z: each by its own path, and nothing else of the host's: not the checkout. (The host's
# own names, \\?\unix\..., still reach all of it.)
set -Eeuo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/slots.sh"
wine=$1
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

named= other=
trap 'end_slots; rm -rf "$named" "$other" "$PWD/own-folders.here"' EXIT
make_slots "$PWD"
make_temporary named -d
make_temporary other -d
echo "named" >"$named/file.txt"
echo "other" >"$other/file.txt"
echo "here" >"$PWD/own-folders.here"

# The host's paths as a Windows program names them on Z:.
on_z() { echo "Z:${1//\//\\}"; }

status=0
KOV_TEST_FOLDER=$named "$wine" --private cmd /c "type own-folders.here & type $(on_z "$named/file.txt") & \
if exist $(on_z "$checkout/README.md") (echo checkout shown) & \
if exist $(on_z "$other/file.txt") (echo other shown) & \
if exist Z:\\etc (echo etc shown)" >"$KOV_WINE_SLOTS/run" 2>&1 ||
    status=$?
tr -d '\r' <"$KOV_WINE_SLOTS/run" >"$KOV_WINE_SLOTS/said"
cat "$KOV_WINE_SLOTS/said"
[ $status = 0 ] || fail "the run ended with $status"
grep -qx "here" "$KOV_WINE_SLOTS/said" || fail "the run did not start in the current folder"
grep -qx "named" "$KOV_WINE_SLOTS/said" || fail "the folder that KOV_TEST_FOLDER names is not shown"
for hidden in checkout other etc; do
    ! grep -q "$hidden shown" "$KOV_WINE_SLOTS/said" || fail "the run reaches the host's $hidden"
done
# The drives but C: and Z: are the folders shown: the current one, the named one and, where the tests are asked to keep
# pictures of what they see, the folder they keep them in, which the run is given too.
given=("$PWD" "$named")
pictures=${KOV_TEST_PICTURES:-}
if [ -e "$pictures" ]; then given+=("$(realpath -sm -- "$pictures")" "$(realpath -e -- "$pictures")"); fi
for drive in "$KOV_WINE_SLOTS"/private-0/prefix/dosdevices/?:; do
    case ${drive##*/} in
        c: | z:) ;;
        *)
            shown=$(readlink "$drive")
            for folder in "${given[@]}"; do [ "$shown" != "$folder" ] || continue 2; done
            fail "${drive##*/} shows $shown"
            ;;
    esac
done
