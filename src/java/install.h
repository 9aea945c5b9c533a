#pragma once

namespace kov {

// Connects the bridge to the slots that wait for it; the bridge itself starts on first need. The KPL function is
// installed again on each call, for a session that starts again.
void java_install();

}  // namespace kov
