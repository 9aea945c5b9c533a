// The slots through which one area of the program reaches another, as start-up fills them.
#pragma once

#include <span>
#include <string_view>

namespace kov {

struct ProgramSlot {
    std::string_view name;  // as the code names it
    bool (*filled)();       // whether it holds a function now
};

// Every slot that start-up fills. Left empty on purpose, and so not listed: the trace slot while nothing is traced,
// the Java bridge's event slot until a virtual machine runs, the tab cards' slot until the first tab control is made,
// the slots that only an outside module or the application itself fills (the application's hook, the transaction
// monitor's and the middleware's), the statement modifier that the system delivers empty, and the seams by which
// tests set the clock, the OLE version and failing writes.
std::span<const ProgramSlot> app_program_slots();

}  // namespace kov
