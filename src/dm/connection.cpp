#include "dm/connection.h"

#include <algorithm>

#include "dm/connection_options.h"
#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/tokens.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr std::string_view unnamed_connection = "default_conn";

bool closing_failed_connection = false;
std::size_t pool_size = 0;
std::uint64_t connections_made = 0;  // the last serial given

// Oldest first.
std::vector<Connection*>& pool() { return immortal<std::vector<Connection*>, Connection>(); }

int first_error(int one, int other) { return one != 0 ? one : other; }

int close_cursors(Connection& connection) {
    int result = 0;
    while (connection.cursors) result = first_error(result, dm_cursor_close(dm_cursors(connection).front()));
    if (!connection.default_cursor) return result;
    return first_error(result, dm_cursor_close(static_cast<Cursor&>(*connection.default_cursor)));
}

// For a connection whose cursors are closed.
int call_driver_for(Connection& connection, dm_operation_code operation) {
    Engine& engine = connection.owner();
    const ScopedValue current_engine(dm_current_engine, &engine);
    const ScopedValue current_connection(engine.current_connection, &connection);
    const ScopedValue current_cursor(engine.current_cursor, nullptr);
    return dm_call_driver(operation);
}

void deselect(Connection& connection) {
    Engine& engine = connection.owner();
    if (engine.current_connection == &connection) engine.current_connection = nullptr;
    if (engine.default_connection == &connection) engine.default_connection = nullptr;
}

int release(Connection& connection) {
    const int result = connection.has(DM_CONNECTION_CONNECTED) ? call_driver_for(connection, DM_OP_DISCONNECT) : 0;
    deselect(connection);
    std::erase(pool(), &connection);
    connection.closed = true;
    dm_retire(dm_connections(connection.owner()).take(connection));
    return result;
}

void trim_pool(std::size_t size) {
    while (pool().size() > size) release(*pool().front());
}

// A connection whose transaction cannot be ended is not fit for another user.
int put_into_pool(Connection& connection) {
    trim_pool(pool_size - 1);
    if (const int error = call_driver_for(connection, DM_OP_POOL_CONNECTION)) {
        release(connection);
        return error;
    }
    deselect(connection);
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&connection));
    dm_replace_text(connection.name, format_text("0x%08x_%s", address, connection.name));
    connection.flags |= DM_CONNECTION_POOLED;
    connection.default_buffer_rows = 0;
    pool().push_back(&connection);
    return 0;
}

// Answers the pooled connection that takes the place of `wanted`, or `wanted` itself.
Connection& exchange_with_pool(Connection& wanted) {
    const auto found = std::ranges::find_if(pool(), [&](const Connection* pooled) {
        return pooled->engine == wanted.engine && dm_same_options(*pooled, wanted);
    });
    if (found == pool().end()) return wanted;

    Connection& pooled = **found;
    pool().erase(found);
    pooled.flags &= ~DM_CONNECTION_POOLED;
    dm_replace_text(pooled.name, wanted.name);
    release(wanted);
    const Chain<Connection> connections = dm_connections(pooled.owner());
    return connections.push_front(connections.take(pooled));
}

std::vector<std::string> credentials(const Connection& connection) {
    const char* const user = connection.options[DM_OPTION_USER];
    if (const char* const password = connection.options[DM_OPTION_PASSWORD]) {
        return {std::string(text_view(user)), password};
    }
    return user ? std::vector<std::string>{user} : std::vector<std::string>();
}

// The connection is the current one.
int connect(Connection& connection) {
    Engine& engine = connection.owner();
    if (!engine.has(DM_ENGINE_MANY_CONNECTED)) {
        const auto is_connected = [](const Connection* other) { return other->has(DM_CONNECTION_CONNECTED); };
        if (std::ranges::any_of(dm_open_connections(engine), is_connected)) return DM_ALREADY_ON;
        dm_connection_release_pooled();
    }
    if (const int error = dm_cursor_new_default()) return error;
    if (const int error = dm_call_driver_with_arguments(DM_OP_CONNECT, credentials(connection))) return error;
    connection.flags |= DM_CONNECTION_CONNECTED;
    if (const int error = dm_call_driver_on(DM_OP_SELECT_SERVER, connection.server)) return error;
    connection.flags |= DM_CONNECTION_SERVER_SELECTED;
    if (const int error = dm_call_driver_on(DM_OP_SELECT_DATABASE, connection.database)) return error;
    connection.flags |= DM_CONNECTION_DATABASE_SELECTED;
    return 0;
}

void abandon(Connection& connection) {
    const ScopedValue failed(closing_failed_connection, true);
    close_cursors(connection);
    const void* const closed = &connection;
    release(connection);
    call_database_hook(DatabaseEvent::disconnected, 0, 0, 0, closed);
}

// On success the engine's current connection is the new one.
int open_connection(Engine& engine, std::string_view name, OptionForm form, std::string_view options) {
    Connection* connection = &dm_connections(engine).push_front(std::make_unique<Connection>(engine, name));
    int result = engine.connection_private_size > 0 && !connection->driver_data
                     ? SM_MALLOC
                     : dm_read_connection_options(*connection, form, options);
    if (result == 0) {
        connection = &exchange_with_pool(*connection);
        engine.current_connection = connection;
        result = connection->has(DM_CONNECTION_CONNECTED) ? dm_cursor_new_default() : connect(*connection);
    }
    if (result != 0) abandon(*connection);
    return result;
}

int close_connection(Connection& connection) {
    const int cursors_result = close_cursors(connection);
    const bool keep = pool_size > 0 && cursors_result == 0 && connection.has(DM_CONNECTION_CONNECTED);
    const void* const closed = &connection;
    const int result = keep ? put_into_pool(connection) : release(connection);
    call_database_hook(DatabaseEvent::disconnected, 0, 0, 0, closed);
    return first_error(result, cursors_result);
}

}  // namespace

Connection::Connection(Engine& owning_engine, std::string_view connection_name)
    : connection_rec{}, own_engine_options(owning_engine.own_options().size()), serial(++connections_made) {
    engine = &owning_engine;
    name = allocate_text(connection_name);
    timeout = -1;
    case_handling = engine->case_handling;
    engine_options = own_engine_options.data();
    own_driver_data.reset(mem_alloc_zeroed(static_cast<std::size_t>(std::max(engine->connection_private_size, 0))));
    driver_data = own_driver_data.get();
}

Connection::~Connection() {
    dm_cursors(*this).clear();
    Chain<Cursor>{default_cursor}.clear();
    for (char* const text : {name, server, database, interfaces, dictionary}) sm_ffree(text);
    std::ranges::for_each(options, sm_ffree);
    std::ranges::for_each(own_engine_options, sm_ffree);
}

std::vector<Connection*> dm_open_connections(engine_rec& engine) {
    std::vector<Connection*> connections;
    for (Connection& connection : dm_connections(engine)) {
        if (!connection.has(DM_CONNECTION_POOLED)) connections.push_back(&connection);
    }
    return connections;
}

Connection* dm_current_connection() { return dm_current_engine ? dm_current_engine->connection() : nullptr; }

Connection* dm_connection_find(std::string_view name) {
    if (name.empty()) return dm_current_connection();
    for (Engine& engine : dm_engines()) {
        Connection* const connection = dm_connections(engine).find(name);
        if (!connection || connection->has(DM_CONNECTION_POOLED)) continue;
        engine.current_connection = connection;
        // A driver must never see one connection with another's cursor.
        if (!engine.current_cursor || engine.current_cursor->connection != connection) {
            engine.current_cursor = connection->default_cursor;
        }
        return connection;
    }
    return nullptr;
}

int dm_connection_declare(std::string_view name, std::string_view options) {
    const OptionForm form = dm_token_is(options, "WITH") ? OptionForm::assignments : OptionForm::words;
    if (form == OptionForm::words && !dm_token_is(options, "FOR") && !trim(options).empty()) return DM_KEYWORD;

    Engine& engine = *dm_current_engine;
    const bool is_first = dm_open_connections(engine).empty();
    if (!is_first && !engine.has(DM_ENGINE_MANY_DECLARED)) return DM_ALREADY_ON;

    const Selection before = Selection::current();
    ScopeExit restore([&] { before.restore(); });
    const std::string_view full_name = name.empty() ? unnamed_connection : name;
    if (dm_connection_find(full_name)) return dm_dbi4_compatible() ? 0 : DM_ALREADY_ON;
    if (const int error = open_connection(engine, full_name, form, options)) return error;

    restore.dismiss();
    if (is_first || name.empty()) engine.default_connection = engine.current_connection;
    call_database_hook(DatabaseEvent::connected);
    return 0;
}

int dm_connection_close(std::string_view name) {
    if (dm_current_engine->transactions) return DM_TRAN_PEND;
    Connection* const connection = dm_connection_find(name);
    if (!connection) return DM_BAD_ARGS;
    return connection->engine->transactions ? DM_TRAN_PEND : close_connection(*connection);
}

int dm_connection_close_all() {
    if (dm_current_engine->transactions) return DM_TRAN_PEND;
    int result = 0;
    for (Connection* const connection : dm_open_connections(*dm_current_engine)) {
        result = first_error(close_connection(*connection), result);
    }
    return result;
}

void dm_connection_release_pooled() {
    for (Connection* const connection : std::vector(pool())) {
        if (connection->engine == dm_current_engine) release(*connection);
    }
}

bool dm_closing_failed_connection() { return closing_failed_connection; }

}  // namespace kov

using namespace kov;

int dm_is_connection(const char* name) try { return dm_connection_find(text_view(name)) != nullptr; }
KOV_BOUNDARY(SM_MALLOC)

int dm_set_conn_pool_size(int size) try {
    if (size >= 0) trim_pool(pool_size = static_cast<std::size_t>(size));
    return static_cast<int>(pool_size);
}
KOV_BOUNDARY(SM_MALLOC)
