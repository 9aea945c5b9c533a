#!/usr/bin/env bash
# check-printing.sh EXPECTED... -- COMMAND ARG...: runs a program that prints on the test printer of with-printer.sh,
# waits until the printing system has completed its job, and checks what arrived: each EXPECTED is a text that the
# PostScript holds, or with "text:" in front a text that ghostscript reads from its pages, or "ink:LEFT BOTTOM RIGHT
# TOP [HIGH]": every page's ink lies in that box, in points from the sheet's lower left corner, and reaches HIGH
# ("inkN:..." page N's), or "jobs:N": the program sent the queue N jobs.
set -Eeuo pipefail
# A step that fails ends the test: it says which, since some fail without a word.
trap 'echo "${0##*/}: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR

expected=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    expected+=("$1")
    shift
done
shift

"$@" || exit

until lpstat -W completed -o kovtest | grep -q "^kovtest-"; do
    sleep 0.1
    lpstat -W not-completed -o kovtest | grep -q '^kovtest-' || lpstat -W completed -o kovtest | grep -q '^kovtest-' || {
        echo "no job reached the queue" >&2
        exit 1
    }
done

output=$KOV_PRINTER_FOLDER/output/out.ps
# Some fonts print a blank as a no-break space. Ghostscript tells what it cannot read among the pages' text.
if ! pages=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- "$output" | sed 's/\xc2\xa0/ /g'); then
    printf 'ghostscript cannot read what was printed:\n%s\n' "$pages" >&2
    exit 1
fi
status=0
for want in "${expected[@]}"; do
    if [[ $want =~ ^ink([0-9]*):(.*)$ ]]; then
        page=${BASH_REMATCH[1]}
        read -r left bottom right top high <<<"${BASH_REMATCH[2]}"
        high=${high:-$bottom}
        number=0
        while read -r _ x0 y0 x1 y1; do
            number=$((number + 1))
            [ -z "$page" ] || [ "$page" = $number ] || continue
            if ((x0 < left || y0 < bottom || x1 > right || y1 > top || y1 < high)); then
                echo "page $number's ink, $x0 $y0 $x1 $y1, is not in $left $bottom $right $top up to $high" >&2
                status=1
            fi
        done < <(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$output" 2>&1 | grep '^%%BoundingBox:')
    elif [[ $want =~ ^jobs:([0-9]+)$ ]]; then
        jobs=$(lpstat -W all -o kovtest | grep -c '^kovtest-' || true)
        [ "$jobs" = "${BASH_REMATCH[1]}" ] || { echo "the queue got $jobs jobs" >&2; status=1; }
    elif [[ $want == text:* ]]; then
        grep -qF -- "${want#text:}" <<<"$pages" || { echo "the printed pages lack \"${want#text:}\"" >&2; status=1; }
    else
        grep -aqF -- "$want" "$output" || { echo "the PostScript lacks \"$want\"" >&2; status=1; }
    fi
done
exit $status
