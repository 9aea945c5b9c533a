#include "dm/cursor.h"

#include <algorithm>

#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int scroll_states = DM_CURSOR_END_REACHED | DM_CURSOR_REPLAYING | DM_CURSOR_RECORDING | DM_CURSOR_ROW_PENDING;

// The last START and OCCUR of compatibility mode; 0 is not set.
struct {
    int start_row = 0;
    int first_occurrence = 0;
    int max_occurrences = 0;
} common_shape;

void take_common_shape(ResultShape& shape) {
    if (common_shape.start_row != 0) shape.start_row = common_shape.start_row;
    if (common_shape.first_occurrence != 0) shape.first_occurrence = common_shape.first_occurrence;
    if (common_shape.max_occurrences != 0) shape.max_occurrences = common_shape.max_occurrences;
}

void set_on_named_cursors(int ResultShape::*member, int value) {
    for (Cursor* const cursor : dm_all_named_cursors()) cursor->shape.*member = value;
}

// When all are taken, the number after the highest is shared.
int free_number(const Engine& engine, int lowest) {
    const int highest = std::clamp(engine.named_cursor_limit, 0, Engine::highest_cursor_number);
    for (int number = lowest; number <= highest; ++number) {
        if (!engine.cursor_numbers[static_cast<std::size_t>(number)]) return number;
    }
    return engine.cursor_numbers[0] ? highest + 1 : 0;
}

// An empty name makes the default cursor.
int add_cursor(Connection& connection, std::string name) {
    Engine& engine = connection.owner();
    if (engine.cursor_count > engine.named_cursor_limit || engine.cursor_count >= DM_MAX_CURSORS)
        return DM_MANY_CURSORS;

    const bool is_default = name.empty();
    const int number = free_number(engine, is_default ? 0 : 1);
    if (is_default && number != 0) name = std::string(dm_default_cursor_name) + std::to_string(number);
    auto cursor = std::make_unique<Cursor>(connection, std::move(name), number);
    if (engine.cursor_private_size > 0 && !cursor->driver_data) return SM_MALLOC;

    engine.cursor_numbers.set(static_cast<std::size_t>(number));
    ++engine.cursor_count;
    engine.current_cursor =
        &Chain<Cursor>(is_default ? connection.default_cursor : connection.cursors).push_front(std::move(cursor));
    return 0;
}

int close_in_driver(Cursor& cursor) {
    if (!cursor.has(DM_CURSOR_PREPARED) && !(cursor.was_prepared && cursor.driver_data)) return 0;
    Engine& engine = cursor.engine();
    const ScopedValue current_engine(dm_current_engine, &engine);
    const ScopedValue current_connection(engine.current_connection, cursor.connection);
    const ScopedValue current_cursor(engine.current_cursor, &cursor);
    return dm_call_driver(DM_OP_CLOSE_CURSOR);
}

}  // namespace

Cursor::Cursor(Connection& owning_connection, std::string cursor_name, int cursor_number)
    : cursor_rec{}, own_name(std::move(cursor_name)) {
    name = own_name.c_str();
    connection = &owning_connection;
    number = cursor_number;
    own_driver_data.reset(mem_alloc_zeroed(static_cast<std::size_t>(std::max(engine().cursor_private_size, 0))));
    driver_data = own_driver_data.get();
    if (dm_dbi4_compatible()) take_common_shape(shape);
}

std::vector<Cursor*> dm_all_named_cursors() {
    std::vector<Cursor*> cursors;
    for (Engine& engine : dm_engines()) {
        for (Connection& connection : dm_connections(engine)) {
            for (Cursor& cursor : dm_cursors(connection)) cursors.push_back(&cursor);
        }
    }
    return cursors;
}

Cursor* dm_current_cursor() { return dm_current_engine ? dm_current_engine->cursor() : nullptr; }

Cursor* dm_cursor_find(std::string_view name) {
    if (name.empty() || name == dm_default_cursor_name) {
        const Connection* const connection = dm_current_connection();
        return connection ? static_cast<Cursor*>(connection->default_cursor) : nullptr;
    }
    for (Engine& engine : dm_engines()) {
        for (Connection& connection : dm_connections(engine)) {
            if (Cursor* const cursor = dm_cursors(connection).find(name)) return cursor;
        }
    }
    return nullptr;
}

Cursor* dm_cursor_select(std::string_view name) {
    const bool chosen_by_prefix =
        name == dm_default_cursor_name ? dm_prefix() == Prefix::cursor : !name.empty() && dm_prefix() != Prefix::none;
    Cursor* const cursor = chosen_by_prefix ? nullptr : dm_cursor_find(name);
    if (!cursor || !cursor->owner().has(DM_CONNECTION_CONNECTED)) return nullptr;
    dm_cursor_make_current(*cursor);
    return cursor;
}

void dm_cursor_make_current(Cursor& cursor) {
    dm_current_engine = &cursor.engine();
    dm_current_engine->current_connection = cursor.connection;
    dm_current_engine->current_cursor = &cursor;
}

int dm_cursor_new_named(std::string_view name) {
    Connection* const connection = dm_current_connection();
    if (!connection) return DM_NOCONNECTION;
    return name.empty() ? DM_NO_NAME : add_cursor(*connection, std::string(name.substr(0, dm_max_name_length)));
}

int dm_cursor_new_default() {
    Connection* const connection = dm_current_connection();
    if (!connection) return DM_NOCONNECTION;
    return connection->default_cursor ? 0 : add_cursor(*connection, {});
}

int dm_cursor_close(Cursor& cursor) {
    const int result = close_in_driver(cursor);
    Engine& engine = cursor.engine();
    Connection& connection = cursor.owner();
    --engine.cursor_count;
    engine.cursor_numbers.reset(static_cast<std::size_t>(cursor.number));
    if (engine.current_cursor == &cursor) engine.current_cursor = nullptr;

    cursor.output.file.reset();
    cursor.scroll_file.reset();
    cursor.closed = true;
    const bool is_default = connection.default_cursor == &cursor;
    dm_retire(Chain<Cursor>(is_default ? connection.default_cursor : connection.cursors).take(cursor));
    return result;
}

bool dm_cursor_gone(const Cursor& cursor) { return cursor.closed || cursor.engine().closed; }

int dm_cursor_reset(Cursor& cursor) {
    const int result = cursor.has(DM_CURSOR_PREPARED) ? dm_call_driver(DM_OP_RESET_CURSOR) : 0;
    cursor.columns = nullptr;
    cursor.binds = nullptr;
    cursor.bind_count = cursor.rows_per_fetch = cursor.state = 0;
    cursor.parameters.clear();
    ++cursor.statements_dropped;
    cursor.select_columns.clear();
    cursor.progress = {};
    const int rewound = dm_scroll_rewind(cursor);
    return result != 0 ? result : rewound;
}

int dm_scroll_rewind(Cursor& cursor) {
    cursor.state &= ~scroll_states;
    cursor.position = {};
    cursor.last_fetch_rows = 0;
    return cursor.scroll_file && !cursor.scroll_file->clear() ? SM_FILEIO : 0;
}

void dm_cursor_set_start(int row) { set_on_named_cursors(&ResultShape::start_row, common_shape.start_row = row); }

void dm_cursor_set_first_occurrence(int occurrence) {
    set_on_named_cursors(&ResultShape::first_occurrence, common_shape.first_occurrence = occurrence);
}

void dm_cursor_set_max_occurrences(int count) {
    set_on_named_cursors(&ResultShape::max_occurrences, common_shape.max_occurrences = count);
}

}  // namespace kov

using namespace kov;

int dm_is_cursor(const char* name) try { return dm_cursor_find(text_view(name)) != nullptr; }
KOV_BOUNDARY(SM_MALLOC)

const char* dm_cursor_connection(const char* cursor) try {
    const connection_rec* connection = nullptr;
    if (text_view(cursor).empty()) {
        if (dm_current_engine) connection = dm_current_engine->default_connection;
    } else if (const Cursor* const found = dm_cursor_find(cursor)) {
        connection = found->connection;
    }
    return scratch_text(connection ? connection->name : "");
}
KOV_BOUNDARY({})

const char* dm_cursor_engine(const char* cursor) try {
    const Engine* engine = dm_current_engine;
    if (!text_view(cursor).empty()) {
        const Cursor* const found = dm_cursor_find(cursor);
        engine = found ? &found->engine() : nullptr;
    }
    return scratch_text(engine ? engine->name : "");
}
KOV_BOUNDARY({})

int dm_cursor_consistent(const char* cursor) try {
    const Cursor* const found = dm_cursor_find(text_view(cursor));
    return found && dm_current_engine && found->connection == dm_current_engine->default_connection;
}
KOV_BOUNDARY(SM_MALLOC)
