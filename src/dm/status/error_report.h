#pragma once

namespace kov {

// Shows the statement in progress with the native errors that were noted for it, or else with the message `code`.
void dm_show_error_report(int code);

}  // namespace kov
