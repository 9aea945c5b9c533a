// The calls that go straight to a driver, outside any statement: its options and its native handles.
#include <cstring>

#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int no_such_connection = -1;

int set_option(Engine& engine, dm_operation_code operation, const char* option, int value) {
    const ScopedValue current(dm_current_engine, &engine);
    engine.parameters.value = value;
    return dm_call_driver_with(operation, text_view(option));
}

int get_option(Engine& engine, dm_operation_code operation, const char* option) {
    return set_option(engine, operation, option, 0) == DM_ABORTED ? int{DM_ABORTED} : engine.parameters.value;
}

// Drivers give the handle's size in `index`; some give it in `length` instead.
int copy_handle(Engine& engine, dm_operation_code operation, void* buffer, int size) {
    const ScopedValue current(dm_current_engine, &engine);
    engine.parameters.index = engine.parameters.length = 0;
    engine.indicators = nullptr;
    dm_call_driver_on(operation, nullptr);
    const int answered_size = engine.parameters.index != 0 ? engine.parameters.index : engine.parameters.length;
    if (answered_size != size) return DM_HANDLE_WRONG_SIZE;
    if (!engine.parameters.object) return DM_HANDLE_NONE;
    std::memcpy(buffer, engine.parameters.object, static_cast<std::size_t>(size));
    return DM_HANDLE_COPIED;
}

auto keep_current_connection() {
    return ScopeExit([engine = dm_current_engine, connection = dm_current_connection()] {
        if (engine) engine->current_connection = connection;
    });
}

}  // namespace
}  // namespace kov

using namespace kov;

int dm_set_driver_option(const char* engine, const char* option, int value) try {
    Engine* const found = dm_engine_find(text_view(engine));
    return found ? set_option(*found, DM_OP_SET_DRIVER_OPTION, option, value) : DM_NODATABASE;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_get_driver_option(const char* engine, const char* option) try {
    Engine* const found = dm_engine_find(text_view(engine));
    return found ? get_option(*found, DM_OP_GET_DRIVER_OPTION, option) : DM_NODATABASE;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_set_connection_option(const char* connection, const char* option, int value) try {
    const Connection* const found = dm_connection_find(text_view(connection));
    return found ? set_option(found->owner(), DM_OP_SET_CONNECTION_OPTION, option, value) : no_such_connection;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_get_connection_option(const char* connection, const char* option) try {
    const Connection* const found = dm_connection_find(text_view(connection));
    return found ? get_option(found->owner(), DM_OP_GET_CONNECTION_OPTION, option) : no_such_connection;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_get_db_conn_handle(const char* connection, void* buffer, int size) try {
    if (!buffer) return DM_HANDLE_NO_BUFFER;
    const auto kept = keep_current_connection();
    const Connection* const found = dm_connection_find(text_view(connection));
    return found ? copy_handle(found->owner(), DM_OP_CONNECTION_HANDLE, buffer, size) : DM_HANDLE_UNKNOWN_NAME;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_get_db_handle(const char* connection, void* buffer, int size) try {
    return dm_get_db_conn_handle(connection, buffer, size);
}
KOV_BOUNDARY(SM_MALLOC)

int dm_get_db_cursor_handle(const char* cursor, void* buffer, int size) try {
    if (!buffer) return DM_HANDLE_NO_BUFFER;
    Cursor* const found = dm_cursor_find(text_view(cursor));
    if (!found) return DM_HANDLE_UNKNOWN_NAME;
    const auto kept = keep_current_connection();
    const ScopedValue current(dm_current_engine, &found->engine());
    dm_cursor_make_current(*found);
    return copy_handle(found->engine(), DM_OP_CURSOR_HANDLE, buffer, size);
}
KOV_BOUNDARY(SM_MALLOC)
