#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/execution.h"
#include "dm/statement.h"
#include "dm/statements/handlers.h"
#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov::dbms {
namespace {

int execute_afresh(Cursor& cursor, std::string_view values) {
    cursor.clear(DM_CURSOR_MORE_RESULTS);
    return dm_unless_end_of_results(dm_execute(cursor, values));
}

// CANCEL and FLUSH.
int drop_result(dm_operation_code operation, std::string_view text) {
    Cursor* const cursor = dm_prefix() == Prefix::none ? dm_cursor_select(dm_token_name(text)) : dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    const int result = dm_call_driver_with(operation, text);
    if (operation == DM_OP_CANCEL) cursor->clear(DM_CURSOR_MORE_RESULTS);
    cursor->clear(DM_CURSOR_HAS_RESULT);
    const int rewound = dm_scroll_rewind(*cursor);
    return result != 0 ? result : rewound;
}

}  // namespace

int select_cursor_argument(std::string_view text) {
    if (dm_prefix() == Prefix::cursor) return dm_current_cursor() ? 0 : DM_NO_CURSOR;
    const std::string_view name = dm_token_name(text);
    if (!name.empty() && dm_prefix() != Prefix::none) return DM_KEYWORD;
    return dm_cursor_select(name) ? 0 : DM_NO_CURSOR;
}

int declare_cursor(std::string_view text) {
    if (dm_current_engine->has(DM_ENGINE_COMPATIBLE_CURSORS) && can_delegate()) {
        return delegate(DM_OP_PREPARE, dm_statement().proper);
    }
    if (!dm_token_is(text, "FOR") && !text.empty()) return DM_KEYWORD;

    const std::string_view name = dm_statement().declared_name;
    if (Cursor* const existing = dm_cursor_find(name)) {
        if (existing->connection != dm_current_connection()) return DM_BAD_ARGS;
        dm_cursor_make_current(*existing);
    } else if (const int error = name == dm_default_cursor_name ? dm_cursor_new_default() : dm_cursor_new_named(name)) {
        return error;
    }
    Cursor& cursor = *dm_current_cursor();
    const int result = dm_prepare(cursor, text);
    if (result != 0) dm_cursor_close(cursor);
    return result;
}

int close_cursor(std::string_view text) {
    const std::string_view name = dm_token_name(text);
    const bool prefixed = dm_prefix() != Prefix::none;
    if (prefixed && !name.empty()) return DM_BAD_ARGS;
    Cursor* const cursor = prefixed ? dm_current_cursor() : dm_cursor_find(name);
    return cursor ? dm_cursor_close(*cursor) : DM_NO_CURSOR;
}

int execute(std::string_view text) {
    if (dm_prefix() != Prefix::cursor) {
        if (dm_prefix() != Prefix::none) return DM_KEYWORD;
        const std::string_view name = dm_token_name(text);
        if (name.empty() || !dm_cursor_select(name)) return DM_NO_CURSOR;
    }
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    if (!dm_token_is(text, "USING") && !text.empty()) return DM_KEYWORD;
    return execute_afresh(*cursor, text);
}

int exec(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    if (const int error = dm_prepare(*cursor, text)) return error;
    return execute_afresh(*cursor, {});
}

int next(std::string_view text) {
    if (const int error = select_cursor_argument(text)) return error;
    Cursor& cursor = *dm_current_cursor();
    return cursor.has(DM_CURSOR_MORE_RESULTS) ? dm_execute(cursor) : DM_END_OF_PROC;
}

int cancel(std::string_view text) { return drop_result(DM_OP_CANCEL, text); }
int flush(std::string_view text) { return drop_result(DM_OP_FLUSH, text); }

int set_buffer(std::string_view text) {
    const int rows = leading_integer(dm_token_name(text));
    if (rows < 0) return DM_BAD_ARGS;
    const std::string_view name = dm_token_name(text);
    if (!name.empty() && dm_prefix() != Prefix::cursor && (dm_prefix() != Prefix::none || !dm_cursor_select(name))) {
        return DM_BAD_ARGS;
    }
    Cursor* const cursor = dm_current_cursor();
    return cursor ? dm_set_buffer_rows(*cursor, rows) : DM_NO_CURSOR;
}

int blob_read(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    if (!cursor->has(DM_CURSOR_HAS_RESULT)) return DM_BAD_CMD;
    cursor->fetch_flags |= DM_FETCH_BLOB;
    return execute_afresh(*cursor, text);
}

int blob_write(std::string_view text) {
    return dm_current_cursor() ? dm_call_driver_with(DM_OP_BLOB_WRITE, text) : DM_NO_CURSOR;
}

}  // namespace kov::dbms
