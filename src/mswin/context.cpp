#include "mswin/context.h"

#include <map>
#include <vector>

#include "runtime/memory.h"

namespace kov {
namespace {

using StageActions = std::map<ShellStage, std::vector<void (*)()>>;

}  // namespace

ShellContext& mw_context() { return immortal<ShellContext>(); }

HandlerTable& mw_handlers() { return immortal<HandlerTable, ShellContext>(); }

bool mw_program_in_front() { return GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == GetCurrentThreadId(); }

void mw_at_stage(ShellStage stage, void (*action)()) { immortal<StageActions>()[stage].push_back(action); }

void mw_run_stage(ShellStage stage) {
    for (void (*action)() : std::vector(immortal<StageActions>()[stage])) action();
}

}  // namespace kov
