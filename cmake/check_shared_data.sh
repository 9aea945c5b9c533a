#!/bin/sh
# check_shared_data.sh OBJDUMP ARCHIVE...
# Each object holds its own copy of an inline variable, a vtable, a type's name or a template's static, and the linker
# keeps one of them. Code compiled with one copy in view may rely on its size and alignment (GCC raises the alignment
# of a record that a file fills with vector stores), so all copies must agree. Names each datum whose copies differ,
# and fails.
objdump=$1
shift
"$objdump" -h "$@" | awk '
    / file format / { member = $1; sub(/:$/, "", member) }
    $1 ~ /^[0-9]+$/ && $2 ~ /^\.(data|bss|rdata)\$/ { section = $2; shape = "size " $3 " alignment " $7; next }
    section != "" && /LINK_ONCE_SAME_SIZE/ {
        if (!(section in first)) {
            first[section] = shape
            first_member[section] = member
        } else if (first[section] != shape && !(section in reported)) {
            reported[section] = 1
            differing++
            printf "%s: %s in %s, %s in %s\n", section, first[section], first_member[section], shape, member
        }
    }
    { section = "" }
    END { exit differing > 0 }'
