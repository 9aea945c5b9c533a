#pragma once

#include <string>

namespace kov {

// Runs a command line and waits for it, while our windows go on painting but take no input. Its exit code, or -1 when
// it cannot be started. The thread's last error is then why it could not be, and clear where it was started.
int mw_run_program(std::string command_line, bool hidden);

}  // namespace kov
