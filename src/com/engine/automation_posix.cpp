// Without Windows there is no COM: the request hook stays empty and every COM function fails as documented.
#include "com/engine/automation.h"

namespace kov {

void com_install_engine() {}

}  // namespace kov
