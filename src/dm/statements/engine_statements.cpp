// The statements that only some engines have, and those that compatibility mode hands to a second engine.
#include <algorithm>

#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/statements/handlers.h"
#include "dm/statements/interpreter.h"
#include "dm/tokens.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov::dbms {
namespace {

constexpr std::string_view compatibility_suffix = "dbi4";
constexpr int no_compatibility_engine = -1;

// Takes over the statement that a driver has answered with.
std::string take_answered_statement(dm_param_block& answer, bool allocated) {
    const OwnedBlock<char> owned(allocated ? answer.text : nullptr);
    return std::string(text_view(std::exchange(answer.text, nullptr)));
}

// On a connection with two cursors the driver only writes the SQL, which runs on the default cursor.
int browse_or_update(dm_operation_code operation, std::string_view text) {
    if (!dm_current_connection()->has(DM_CONNECTION_TWO_CURSORS)) {
        return can_delegate() ? delegate(operation, text) : dm_call_driver_with(operation, text);
    }
    Cursor* const cursor = dm_cursor_find({});
    if (!cursor) return DM_NO_CURSOR;
    if (operation == DM_OP_BROWSE) cursor->fetch_flags |= DM_FETCH_ONE_ROW;
    if (!cursor->has(DM_FETCH_ONE_ROW)) return DM_BAD_ARGS;

    dm_param_block& answer = dm_parameters();
    answer.text = nullptr;
    answer.value = 0;
    if (const int error = dm_call_driver_with(operation, text)) return error;
    const std::string statement = take_answered_statement(answer, answer.value == 1);
    return statement.empty() ? 0 : dm_sql_statement(statement);
}

}  // namespace

int use(std::string_view text) {
    const std::string_view database = dm_token_name(text);
    if (database.empty()) return DM_BAD_ARGS;
    if (!text.empty() && (dm_prefix() != Prefix::none || !dm_cursor_select(dm_token_name(text)))) return DM_BAD_ARGS;

    dm_replace_text(dm_current_connection()->database, database);
    if (!dm_current_cursor() && (dm_cursor_new_default() != 0 || !dm_cursor_select({}))) return DM_NO_CURSOR;
    if (!dm_current_cursor()->driver_data) {
        if (const int error = dm_call_driver_on(DM_OP_SELECT_SERVER, nullptr)) return error;
    }
    return dm_call_driver_on(DM_OP_SELECT_DATABASE, nullptr);
}

int buffer_default(std::string_view text) {
    const int rows = leading_integer(text);
    if (rows < 0) return DM_BAD_ARGS;
    dm_current_connection()->default_buffer_rows = rows;
    return 0;
}

int browse(std::string_view text) { return browse_or_update(DM_OP_BROWSE, text); }

// The browse goes on afterwards from where it stood.
int update(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    const ScopedValue state(cursor->state, cursor->state & ~DM_CURSOR_HAS_RESULT);
    const ScopedValue position(cursor->position, cursor->position);
    const ScopedValue last_fetch_rows(cursor->last_fetch_rows, cursor->last_fetch_rows);
    return browse_or_update(DM_OP_UPDATE, text);
}

// The text becomes one argument of a command line, which a quote or a line break in it would end.
int print(std::string_view text) {
    text = trim(text);
    if (text.size() > 1 && text.starts_with('"') && text.ends_with('"')) text = text.substr(1, text.size() - 2);
    if (std::ranges::any_of(text, [](char c) { return c == '"' || is_control(c); })) return DM_BAD_ARGS;
    rt_local_print(text);
    return 0;
}

bool can_delegate() { return dm_dbi4_compatible() && !dm_statement().delegated; }

int delegate(dm_operation_code operation, std::string_view text) {
    if (!dm_dbi4_compatible()) return DM_BAD_CMD;
    Engine* const deputy = dm_engine_find(dm_current_engine->own_name + std::string(compatibility_suffix));
    if (!deputy) return no_compatibility_engine;

    const ScopedValue delegating(dm_statement().delegating, true);
    dm_param_block& answer = deputy->parameters;
    answer.value = answer.index = 0;
    {
        const ScopedValue current(dm_current_engine, deputy);
        if (const int error = dm_call_driver_with(operation, text)) return error;
    }
    return answer.value == 0 ? 0 : dm_dbms(take_answered_statement(answer, answer.index != 0).c_str());
}

}  // namespace kov::dbms
