#!/bin/sh
# check_plain_exports.sh OBJDUMP DLL...
# A DLL's functions are looked up by their plain names, as Windows' own are. On i686 a stdcall export is named with its
# arguments' size ("DllGetClassObject@12") unless the linker is told otherwise, and would not be found. Names each
# decorated export, and fails.
objdump=$1
shift
found=0
for library; do
    for name in $("$objdump" -p "$library" | awk '/^\[Ordinal\/Name Pointer\] Table/ { listed = 1; next }
                                                listed && NF == 0 { listed = 0 } listed && $NF ~ /@/ { print $NF }'); do
        echo "${library##*/} exports the decorated name $name"
        found=1
    done
done
exit $found
