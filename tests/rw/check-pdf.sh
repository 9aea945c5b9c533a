#!/usr/bin/env bash
# check-pdf.sh EXPECTED... -- COMMAND ARG...: runs a test that saves a PDF document as saved.pdf in the folder that
# KOV_PDF_FOLDER names, then checks that the document is sound and that each EXPECTED is a text read from its pages;
# an EXPECTED of the form font:NAME is a font the document uses, and NAME alone; image:WIDTHxHEIGHT is an image of the
# document of that many pixels, drawn in its own proportions (as many pixels to the inch across as down);
# ends:WORD=OTHER is a word whose right end on the page lies where the first OTHER's does, within a tenth of a point.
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
boxes=$(pdftotext -bbox "$document" -)
# The right end of the first word of the pages that reads so, in points; empty when none does.
right_end() {
    awk -v word=">$1</word>" 'index($0, word) { sub(/.*xMax="/, ""); sub(/".*/, ""); print; exit }' <<<"$boxes"
}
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
    ends:*)
        word=${want#ends:} && word=${word%%=*} && other=${want#*=}
        word_end=$(right_end "$word") && other_end=$(right_end "$other")
        [ -n "$word_end" ] && [ -n "$other_end" ] && awk -v a="$word_end" -v b="$other_end" \
            'BEGIN { exit !(a - b < 0.1 && b - a < 0.1) }' || {
            echo "\"$word\" ends at ${word_end:-nothing}, \"$other\" at ${other_end:-nothing}" >&2
            status=1
        } ;;
    *)
        grep -qF -- "$want" <<<"$text" || { echo "the saved pages lack \"$want\"" >&2; status=1; } ;;
    esac
done
exit $status
