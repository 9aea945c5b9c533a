// The slots through which one area of the program reaches another, as start-up fills them.
#pragma once

#include <span>
#include <string_view>

namespace kov {

struct ProgramSlot {
    std::string_view name;  // as the code names it
    bool (*filled)();       // whether it holds a function now
};

// Every slot that start-up fills: slots.inc, which the declarations of the slots give, less those left empty on
// purpose (the trace's, the application's own, the seams of tests and the like).
std::span<const ProgramSlot> app_program_slots();

}  // namespace kov
