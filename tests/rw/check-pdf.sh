#!/usr/bin/env bash
# check-pdf.sh EXPECTED... -- COMMAND ARG...: runs a test that saves a PDF document as saved.pdf in the folder that
# KOV_PDF_FOLDER names, then checks that the document is sound and that each EXPECTED is a text read from its pages;
# an EXPECTED of the form font:NAME is a font the document uses, and NAME alone; image:WIDTHxHEIGHT is an image of the
# document of that many pixels, drawn in its own proportions (as many pixels to the inch across as down).
set -Eeuo pipefail
# A step that fails ends the test: it says which, since some fail without a word.
trap 'echo "${0##*/}: line $LINENO: $BASH_COMMAND ended with $?" >&2' ERR

expected=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    expected+=("$1")
    shift
done
shift

source "$(dirname "$0")/../../scripts/temporary.sh"
folder=
trap '[ -z "$folder" ] || rm -rf "$folder"' EXIT
make_temporary folder -d
export KOV_PDF_FOLDER=$folder

"$@" || exit

document=$folder/saved.pdf
[ -s "$document" ] || { echo "no document was saved" >&2; exit 1; }
qpdf --check "$document" >/dev/null
text=$(pdftotext -layout "$document" -)
fonts=$(pdffonts "$document" | tail -n +3 | cut -d' ' -f1 | sort -u)
images=$(pdfimages -list "$document" | tail -n +3 | awk '{ print $4 "x" $5 ($13 == $14 ? "" : " at " $13 "x" $14 " ppi") }')
status=0
for want in "${expected[@]}"; do
    case $want in
    font:*)
        [ "$fonts" = "${want#font:}" ] || { echo "the saved pages use $fonts, not only ${want#font:}" >&2; status=1; } ;;
    image:*)
        grep -qxF -- "${want#image:}" <<<"$images" || {
            echo "the saved pages have no image of ${want#image:} pixels in its proportions: ${images:-none}" >&2
            status=1
        } ;;
    *)
        grep -qF -- "$want" <<<"$text" || { echo "the saved pages lack \"$want\"" >&2; status=1; } ;;
    esac
done
exit $status
