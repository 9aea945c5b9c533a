#include "objects/application.h"

#include <kov/properties.h>

#include "runtime/memory.h"

namespace kov {

application_rec::application_rec()
    : object_rec(object_kind),
      code_page(PV_WINDOWS_1252),
      horizontal_anchor_override(PV_DO_NOT_OVERRIDE),
      vertical_anchor_override(PV_DO_NOT_OVERRIDE) {}

application_rec& application() { return immortal<application_rec>(); }

}  // namespace kov
