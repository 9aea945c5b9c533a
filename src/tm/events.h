// Transaction events: each is offered, for the current table view, to its hook function, its engine's transaction
// model and the common model in turn. Follow-up events wait on the model-event stack until the dispatch empties it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tm/table_view.h"

namespace kov {

enum class HandlerKind : std::uint8_t {
    none = TM_NOTHING_IN_USE,
    model = TM_MODEL_IN_USE,
    hook = TM_UHOOK_IN_USE,
    common = TM_COMMON_IN_USE,
};

// Dispatches the event and then every event on the stack. Answers TM_STATUS.
int sm_tm_trans_model(int event);
// Offers an event to one handler of the current table view. The handler's answer; TM_PROCEED when there was none to
// call, and nothing when it could not be called or gave no integer.
std::optional<int> hook_call(HandlerKind kind, int event);
// Applies a handler's return code.
void sm_tm_checker(int code);
// Whether the last statement succeeded by the database manager's return code: 0, or the end of its rows or of a
// procedure. What the database checkers take for success.
bool tm_last_statement_succeeded();

// The event's name, or nothing for a code without one.
std::optional<std::string_view> tm_event_name(int event);

// The common model, provided by SQL generation. Null until it is installed; the dispatch then skips it.
inline TmEventFunction dm_common_model_function = nullptr;

// A handler name resolved for direct calls: a native prototyped function taking one integer, else null (called by
// name instead).
TmEventFunction tm_resolve_handler(std::string_view name);

inline constexpr int tm_model_stack_size = 31;
// The event that the stack gives next, left on it; 0 when it is empty.
int tm_next_model_event();

}  // namespace kov
