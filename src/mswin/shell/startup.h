#pragma once

namespace kov {

struct ProgramArguments;

// Brings the Windows layer up, and has it shut down when the process exits. px_ok, or px_failed when Windows refuses a
// window class or the frame.
int mw_start(ProgramArguments& arguments);

}  // namespace kov
