#pragma once

namespace kov {

// The classes of form windows and of dialogs. False when Windows refuses.
bool mw_register_screen_classes();

}  // namespace kov
