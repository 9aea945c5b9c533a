// The names that a screen's widgets and groups have in a web form.
#pragma once

#include "objects/properties.h"

namespace kov {

// The read-only html_name rows of fields and of groups.
PropRow html_name_field_row();
PropRow html_name_group_row();

}  // namespace kov
