#include "dm/kdb/driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include <kov/system.h>

#include "dm/driver_calls.h"
#include "dm/driver_engine.h"
#include "dm/engine.h"
#include "dm/status/diagnostics.h"
#include "kdb/kdb.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

static_assert(sizeof(dm_date_rec) == sizeof(kdb_calendar_rec), "a date's native form is its record");

DriverEngine kdb_engine;

constexpr dm_statement_code refused_statements[] = {
    DM_STMT_AUTOCOMMIT,
    DM_STMT_BEGIN,
    DM_STMT_BINARY,
    DM_STMT_BROWSE,
    DM_STMT_CANCEL,
    DM_STMT_CLOSE_TRANSACTION,
    DM_STMT_CREATE_PROC,
    DM_STMT_CREATE_TRIGGER,
    DM_STMT_DECLARE_TRANSACTION,
    DM_STMT_DROP_PROC,
    DM_STMT_DROP_TRIGGER,
    DM_STMT_ERROR_CONTINUE,
    DM_STMT_EXEC,
    DM_STMT_FLUSH,
    DM_STMT_LOGOFF,
    DM_STMT_LOGON,
    DM_STMT_NEXT,
    DM_STMT_PREPARE_COMMIT,
    DM_STMT_PROC,
    DM_STMT_RETURN,
    DM_STMT_SAVE,
    DM_STMT_SELECT_ALIASES,
    DM_STMT_SERIAL,
    DM_STMT_SET_BUFFER,
    DM_STMT_SUPREPS,
    DM_STMT_TRANSACTION,
    DM_STMT_UPDATE,
    DM_STMT_USE,
};

// Only DATABASE has a file box.
constexpr const char* option_filters[DM_OPTION_COUNT] = {nullptr, ""};

constexpr int real_display_length = 16;
constexpr int date_display_length = 19;

// A cursor's driver data. A connection's is its kdb_database.
struct kdb_stmt_rec {
    kdb_stmt_rec() = default;
    kdb_stmt_rec(const kdb_stmt_rec&) = delete;
    kdb_stmt_rec& operator=(const kdb_stmt_rec&) = delete;
    ~kdb_stmt_rec() { kdb_free_stmt(handle); }

    kdb_statement* handle = nullptr;
    std::vector<kdb_desc_item> columns;
    std::vector<kdb_desc_item> parameters;
};

kdb_desc_block block_of(std::vector<kdb_desc_item>& items) {
    const auto count = static_cast<int16_t>(std::min<size_t>(items.size(), INT16_MAX));
    return {count, count, items.data()};
}

void note(dm_diagnostic_rec& record, dm_note_kind kind, int code) {
    static std::array<std::array<char, dm_scratch_size / 2>, 2> texts;
    auto& text = texts[kind == DM_NOTE_ERROR];
    text.front() = '\0';
    if (code != kdb_ok && code != kdb_no_more_rows) kdb_error_text(code, text.data(), static_cast<int>(text.size()));
    record.code = code;
    record.text = text.data();
    dm_engine_note(kind);
}

// Records KDB's answer and any warning that it holds.
int report(int code) {
    engine_rec& engine = *dm_current_engine;
    if (code != kdb_ok) {
        note(engine.warning, DM_NOTE_WARNING, kdb_ok);
        engine.serial = 0;
        note(engine.error, DM_NOTE_ERROR, code);
    }
    if (kdb_warning != kdb_ok) note(engine.warning, DM_NOTE_WARNING, kdb_warning);
    return code == kdb_ok || code == kdb_no_more_rows ? 0 : DM_DRIVER_FAILED;
}

void describe_engine(engine_rec& engine) {
    engine.model_prefix = kdb_model_prefix;
    engine.option_mask = 1 << DM_OPTION_DATABASE;
    engine.option_filters = option_filters;
    engine.case_handling = DM_FORCE_TO_LOWER_CASE;
    engine.flags = DM_ENGINE_IMMEDIATE | DM_ENGINE_MANY_CONNECTED | DM_ENGINE_MANY_DECLARED;
    engine.named_cursor_limit = DM_MAX_CURSORS;
    engine.quote_characters = "'";
    engine.named_markers = 1;
    engine.bind_name_limit = engine.cursor_name_limit = static_cast<int>(dm_max_name_length);
    for (const dm_statement_code statement : refused_statements) dm_cap_set(statement, false);
}

kdb_database* database_of(const connection_rec& connection) {
    return static_cast<kdb_database*>(connection.driver_data);
}

int connect(connection_rec& connection) {
    std::string name(text_view(connection.database));
    if (!name.starts_with('@')) name = text_view(sm_fi_path(name.c_str()));
    kdb_database* database = nullptr;
    const int code = kdb_open(&database, name);
    connection.driver_data = code == kdb_ok ? database : nullptr;
    return report(code);
}

// A close commits what the connection wrote. Where that commit fails, as on a full disk, what the file holds is not
// known: whoever keeps what the transaction wrote hears of the refused commit, which counts as a rollback, so that it
// is written again and not counted as saved.
int disconnect(connection_rec& connection) {
    const int code = kdb_close(database_of(connection));
    connection.driver_data = nullptr;
    if (code != kdb_ok) {
        call_database_hook(DatabaseEvent::transaction_ended, static_cast<int>(TransactionEnd::commit_refused), 0, 0,
                           &connection);
    }
    return report(code);
}

// The system database has no transactions to end.
int end_transaction(const connection_rec& connection, int (*end)(kdb_database*)) {
    const int code = end(database_of(connection));
    return code == kdb_ok || code == kdb_no_journal ? 0 : report(code);
}

int prepare_as(kdb_stmt_rec& statement, const connection_rec& connection, std::string_view name) {
    const int code = kdb_alloc_stmt(database_of(connection), &statement.handle, name);
    return code != kdb_ok ? code : kdb_prepare(statement.handle, static_cast<const char*>(dm_parameters().object));
}

int execute(kdb_stmt_rec& statement) {
    const kdb_desc_block parameters = block_of(statement.parameters);
    const int code = kdb_execute(statement.handle, &parameters);
    dm_current_engine->row_count = kdb_row_count;
    return report(code);
}

int execute_immediate(const connection_rec& connection) {
    dm_current_engine->row_count = 0;
    kdb_stmt_rec statement;
    if (const int code = prepare_as(statement, connection, "_dm_immediate")) return report(code);
    return execute(statement);
}

void free_statement(cursor_rec& cursor) {
    const std::unique_ptr<kdb_stmt_rec> statement(
        static_cast<kdb_stmt_rec*>(std::exchange(cursor.driver_data, nullptr)));
}

// Statements go unnamed: KDB ignores the case of names, and so would refuse the cursors "a" and "A" side by side.
int prepare(cursor_rec& cursor) {
    free_statement(cursor);
    auto statement = std::make_unique<kdb_stmt_rec>();
    if (const int code = prepare_as(*statement, *cursor.connection, "")) return report(code);
    statement->parameters.resize(static_cast<size_t>(cursor.bind_count));
    cursor.driver_data = statement.release();
    return 0;
}

void bind_parameter(kdb_desc_item& item, const dm_bind_rec& bind) {
    static int16_t null_indicator = kdb_null_indicator;
    if (bind.type & DM_TYPE_NULL) {
        item = {.type = KdbType::integer, .indicator = &null_indicator};
    } else if ((bind.type & DM_TYPE_MASK) == DM_TYPE_DATE) {
        item = {.type = KdbType::datetime, .length = sizeof(dm_date_rec), .data = bind.value};
    } else {
        item = {.length = static_cast<int16_t>(std::min<int>(bind.length, INT16_MAX)), .data = bind.value};
    }
    copy_text(item.name, text_view(bind.name));
}

int count_columns(cursor_rec& cursor, kdb_stmt_rec& statement) {
    kdb_desc_block block;
    int code = kdb_describe(statement.handle, &block);
    statement.columns.assign(static_cast<size_t>(block.count), {});
    block = block_of(statement.columns);
    if (code == kdb_ok) code = kdb_describe(statement.handle, &block);
    dm_parameters().index = block.count;
    cursor.state = block.count > 0 ? cursor.state | DM_CURSOR_HAS_RESULT : cursor.state & ~DM_CURSOR_HAS_RESULT;
    return report(code);
}

void describe_column(const kdb_desc_item& item, dm_param_block& answer) {
    const auto describe = [&](dm_data_type type, int display_length, int size) {
        answer.type = type | DM_TYPE_NULL;
        answer.length = display_length;
        answer.index = size;
    };
    answer.value = std::max(static_cast<int>(copy_text({answer.text, sizeof item.name}, item.name)), 1);
    // Two and a half digits for each byte, and a sign.
    const int integer_length = (item.length * 25 + 9) / 10 + 1;
    switch (item.type) {
        case KdbType::smallint: return describe(DM_TYPE_INT, integer_length, item.length);
        case KdbType::integer: return describe(DM_TYPE_LONG, integer_length, item.length);
        case KdbType::real: return describe(DM_TYPE_FLOAT, real_display_length, item.length);
        case KdbType::double_real: return describe(DM_TYPE_DOUBLE, real_display_length, item.length);
        case KdbType::datetime: return describe(DM_TYPE_DATE, date_display_length, item.length);
        default: return describe(DM_TYPE_CHAR, item.length, item.length + 1);
    }
}

// The item's length changes from one binding to the next; the described size does not.
void settle_length(kdb_desc_item& item, dm_column_rec& column) {
    const bool is_text = item.type == KdbType::text;
    if (column.row_length > 0 && !is_text) column.row_length = column.size;
    item.length = static_cast<int16_t>(std::clamp<int>(column.row_length - is_text, 0, INT16_MAX));
}

void bind_column(kdb_desc_item& item, const dm_column_rec& column) {
    item.data = column.data;
    item.indicator = column.indicators;
    if (item.indicator) *item.indicator = 0;
}

int fetch(kdb_stmt_rec& statement) {
    const kdb_desc_block columns = block_of(statement.columns);
    const int code = kdb_fetch(statement.handle, &columns);
    const int result = report(code);
    dm_current_engine->row_count = code == kdb_ok;
    return code == kdb_no_more_rows ? DM_NO_MORE_ROWS : result;
}

void write_date_literal(dm_param_block& block) {
    const auto& date = *static_cast<const dm_date_rec*>(block.object);
    copy_text({block.text, dm_scratch_size / 2},
              format_text("'%04d/%02d/%02d %02d:%02d:%02d'", date.year + DM_YEAR_BASE, date.month + 1, date.day,
                          date.hour, date.minute, date.second));
}

// The operations on one parameter or column, whose number is the index.
int on_item(int operation, std::vector<kdb_desc_item>& items, dm_param_block& block) {
    if (block.index < 1 || block.index > std::ssize(items)) return DM_DRIVER_FAILED;
    kdb_desc_item& item = items[static_cast<size_t>(block.index - 1)];
    switch (operation) {
        case DM_OP_BIND_PARAMETER: bind_parameter(item, *static_cast<const dm_bind_rec*>(block.object)); break;
        case DM_OP_DESCRIBE_COLUMN: describe_column(item, block); break;
        case DM_OP_COLUMN_LENGTH: settle_length(item, *static_cast<dm_column_rec*>(block.object)); break;
        default: bind_column(item, *static_cast<const dm_column_rec*>(block.object));
    }
    return 0;
}

int on_statement(int operation, cursor_rec& cursor, dm_param_block& block) {
    if (!cursor.driver_data) return report(kdb_not_open);
    auto& statement = *static_cast<kdb_stmt_rec*>(cursor.driver_data);
    switch (operation) {
        case DM_OP_EXECUTE: return execute(statement);
        case DM_OP_COLUMN_COUNT: return count_columns(cursor, statement);
        case DM_OP_FETCH: return fetch(statement);
        case DM_OP_BIND_PARAMETER: return on_item(operation, statement.parameters, block);
        default: return on_item(operation, statement.columns, block);
    }
}

}  // namespace

int kdbdrv_support(int operation) {
    engine_rec& engine = *dm_current_engine;
    dm_param_block& block = engine.parameters;
    switch (operation) {
        case DM_OP_INIT:
            describe_engine(engine);
            kdb_engine.remember(engine);
            return 0;
        case DM_OP_CLOSE_ENGINE: kdb_engine.forget(engine); return 0;
        case DM_OP_CONNECT: return connect(*engine.current_connection);
        case DM_OP_DISCONNECT: return disconnect(*engine.current_connection);
        case DM_OP_COMMIT:
        case DM_OP_POOL_CONNECTION: return end_transaction(*engine.current_connection, kdb_commit);
        case DM_OP_ROLLBACK: return end_transaction(*engine.current_connection, kdb_rollback);
        case DM_OP_EXECUTE_IMMEDIATE: return execute_immediate(*engine.current_connection);

        case DM_OP_PREPARE: return prepare(*engine.current_cursor);
        case DM_OP_RESET_CURSOR:
        case DM_OP_CLOSE_CURSOR: free_statement(*engine.current_cursor); return 0;
        case DM_OP_BIND_PARAMETER:
        case DM_OP_EXECUTE:
        case DM_OP_COLUMN_COUNT:
        case DM_OP_DESCRIBE_COLUMN:
        case DM_OP_COLUMN_LENGTH:
        case DM_OP_BIND_COLUMN:
        case DM_OP_FETCH: return on_statement(operation, *engine.current_cursor, block);
        case DM_OP_PARAMETER_LENGTH: {
            int& length = static_cast<dm_bind_rec*>(block.object)->length;
            length = std::max(length, 0);
            return 0;
        }

        case DM_OP_DATE_TO_LITERAL: write_date_literal(block); return 0;
        case DM_OP_DATE_TO_NATIVE:
            std::memcpy(block.text, block.object, sizeof(dm_date_rec));
            block.value = sizeof(dm_date_rec);
            return 0;
        case DM_OP_DATE_FROM_NATIVE: std::memcpy(block.object, block.text, offsetof(dm_date_rec, weekday)); return 0;
        default: return 0;
    }
}

bool dm_kdb_keeps_refused_transaction(const connection_rec* connection) {
    return kdb_engine.holds(connection) && database_of(*connection);
}

bool dm_kdb_is_current() { return kdb_engine.is_current(); }

}  // namespace kov
