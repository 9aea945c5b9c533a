#!/usr/bin/env bash
# check_interface.sh CXX OBJDUMP DIST SOURCE BUILD: every function that an installed header declares is exported by its program
# or library, and every message that the code names has a text. Prints what is missing, and fails if anything is.
set -euo pipefail
cxx=$1 objdump=$2 dist=$(cd "$3" && pwd) source=$(cd "$4" && pwd) build=$(cd "$5" && pwd)
missing=0

report() {
    echo "$1"
    missing=1
}

# The names in the export table of a program or library.
exports_of() {
    "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ { listed = 1; next } listed && NF == 0 { listed = 0 }
                              listed { print $NF }'
}

# The functions and data that headers declare for import, one a line: the headers' own text, with macros expanded.
declared_in() {
    local header
    for header in "$@"; do
        echo "#include \"$header\""
    done | "$cxx" -E -x c++ -I"$dist/include" -I"$source/src" - |
        awk -v root="$source|$dist" '/^# [0-9]+ "/ { split($0, marker, "\""); ours = marker[2] ~ "^(" root ")/"; next }
                                      ours' |
        tr '\n' ' ' | grep -oE '__attribute__\(\(dllimport\)\)[^;{]*[;{]' |
        sed -E -e 's/^__attribute__\(\(dllimport\)\)//' -e 's/__attribute__\(\([^()]*\)\)//g' -e 's/\[[^]]*\]//g' -e 's/^([^(;{]*[A-Za-z0-9_])[[:space:]]*[(;{].*/\1/' -e 's/.*[^A-Za-z0-9_]//' | sort -u
}

check_exports() {
    local binary=$1 name
    shift
    local exported declared
    exported=$(exports_of "$dist/$binary" | sed 's/@[0-9]*$//' | sort -u)
    declared=$(declared_in "$@")
    [ -n "$declared" ] || report "no header declares what $binary exports"
    for name in $declared; do
        grep -qxF "$name" <<<"$exported" || report "$binary does not export $name"
    done
}

# The program's headers are all but those of the libraries it comes with.
check_exports kovrun.exe $(ls "$dist"/include/kov/*.h | grep -vE '/(grid|chart_library|toolbar_library)\.h$')
check_exports kovgrid.dll "$dist"/include/kov/grid.h
check_exports kovchart.dll "$dist"/include/kov/chart_library.h
check_exports kovmfc.dll "$dist"/include/kov/toolbar_library.h

# The plug-ins are loaded by name, and reached through the entries that the program looks up.
check_entries() {
    local binary=$1 name exported
    shift
    exported=$(exports_of "$dist/$binary" | sed 's/@[0-9]*$//')
    for name in "$@"; do
        grep -qxF "$name" <<<"$exported" || report "$binary does not export $name"
    done
}
readonly pdf_entries="rw_pdf_hook" picture_entries="ReadFileIntoDIB ReduceDIB"
check_entries ThvPDF32.dll $pdf_entries
check_entries kovjpeg.dll $picture_entries

# Each library can be linked from the installation alone.
for library in kovrun kovgrid kovchart kovmfc; do
    [ -f "$dist/lib/lib$library.dll.a" ] || report "the installation has no import library for $library"
done

# No exception leaves an export, a callback or a function handed to another module. The system's Python has the
# system's clang bindings.
{ declared_in "$dist"/include/kov/*.h; printf '%s\n' $pdf_entries $picture_entries; } |
    /usr/bin/python3 "$source"/tests/interface/check_boundaries.py "$source" "$build" || missing=1

# A message has a text under its name or its number.
texts=$(sed -nE 's/^[[:space:]]*([A-Za-z0-9_]+)[[:space:]]*=.*/\1/p' "$source"/resources/messages/*.toml | sort -u)
has_text() { grep -qxF "$1" <<<"$texts" || grep -qxF "$2" <<<"$texts"; }

while read -r name number; do
    has_text "$name" "$number" || report "message $name ($number) has no text"
done < <(sed -nE 's/^KOV_MESSAGE\(([A-Z0-9_]+), *([0-9]+)\).*/\1 \2/p' "$source"/include/kov/*messages.def)

# KDB's codes are messages from this number on.
readonly kdb_first_message=53504
while read -r name code; do
    has_text "$name" $((kdb_first_message + code)) || report "KDB's $name ($((kdb_first_message + code))) has no text"
done < <(sed -n '/^enum kdb_code/,/^};/p' "$source"/src/kdb/kdb.h | sed -nE 's/^ *(kdb_[a-z_]+) = ([1-9][0-9]*),.*/\1 \2/p')

exit $missing
