// The ways in which the options set an attribute off from its surroundings.
#pragma once

#include <kov/options.h>

#include "objects/display_attribute.h"
#include "objects/options.h"

namespace kov {

inline DisplayAttribute attribute_option(kov_option which) { return static_cast<DisplayAttribute>(option(which)); }

// Clears the bits of one option and flips those of another.
inline DisplayAttribute highlighted(DisplayAttribute attribute, kov_option mask, kov_option value) {
    return (attribute & ~attribute_option(mask)) ^ attribute_option(value);
}

inline DisplayAttribute as_selected_text(DisplayAttribute attribute) {
    return highlighted(attribute, TXT_SELECT_MASK, TXT_SELECT_ATTR);
}

inline DisplayAttribute as_inactive(DisplayAttribute attribute) {
    return ((attribute ^ attribute_option(FE_SWATTRS)) & attribute_option(FE_KEEPATTRS)) |
           attribute_option(FE_SETATTRS);
}

inline DisplayAttribute as_accelerator(DisplayAttribute attribute) {
    return ((attribute & attribute_option(AC_KEEPATTRS)) | attribute_option(AC_SETATTRS)) ^
           attribute_option(AC_SWATTRS);
}

}  // namespace kov
