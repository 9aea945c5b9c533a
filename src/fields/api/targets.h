// What the public access functions do with a target, however they named it.
#pragma once

#include <optional>

#include "fields/arrays.h"
#include "fields/reference.h"

namespace kov::family {

// Nothing when the caller named something that does not exist.
using Target = std::optional<reference_rec>;

inline Target by_number(int field, int occurrence = 0) { return ref_resolve(field, occurrence); }
inline Target by_name(const char* name, int occurrence = 0) {
    return name ? ref_resolve(name, 0, occurrence) : std::nullopt;
}
inline Target by_element(const char* name, int element) { return name ? ref_resolve(name, element, 0) : std::nullopt; }

int getfield(const Target& target, char* buffer);
char* fptr(const Target& target);
int dlength(const Target& target);
int intval(const Target& target);
long lngval(const Target& target);
double dblval(const Target& target);
char* strip_amt_ptr(const Target& target, const char* text);
int fld_is_yes_resolved(const Target& target);
int fld_is_no_resolved(const Target& target);
int null(const Target& target);

int putfield(const Target& target, const char* text);
int ltofield(const Target& target, long value);
int dtofield(const Target& target, double value, const char* format);
int amt_format(const Target& target, const char* text);

int clear_array(const Target& target, ClearScope scope);
int ioccur(const Target& target, int count);
int fval(const Target& target);

}  // namespace kov::family
