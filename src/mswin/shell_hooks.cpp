#include "mswin/shell_hooks.h"

namespace kov {

TooltipSettings mw_tooltip_settings;

}  // namespace kov
