// Connections, from their declaration to their close, and the pool of those that are kept open for reuse.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "dm/engine.h"

namespace kov {

struct Connection : connection_rec {
    Connection(Engine& engine, std::string_view name);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool has(dm_connection_flag flag) const { return (flags & flag) != 0; }
    Engine& owner() const { return static_cast<Engine&>(*engine); }

    std::vector<char*> own_engine_options;
    OwnedBlock<void> own_driver_data;
    bool closed = false;  // see dm_retire
    // No other connection of the run has it, where a later connection may be given this one's address after its close.
    const std::uint64_t serial;
};

// Newest first. Those with DM_CONNECTION_POOLED are among them, but are closed as far as the application knows.
inline Chain<Connection> dm_connections(engine_rec& engine) { return Chain<Connection>(engine.connections); }
// The engine's connections that are not in the pool.
std::vector<Connection*> dm_open_connections(engine_rec& engine);

// The current engine's current connection, or null.
Connection* dm_current_connection();
// An empty name means the current connection. One found by name becomes the current one of its engine.
Connection* dm_connection_find(std::string_view name);

// DECLARE CONNECTION on the current engine; `options` is what follows the name.
int dm_connection_declare(std::string_view name, std::string_view options);
// CLOSE CONNECTION and CLOSE_ALL_CONNECTIONS.
int dm_connection_close(std::string_view name);
int dm_connection_close_all();
// Disconnects the current engine's pooled connections.
void dm_connection_release_pooled();

// True while a connection is closed because its declaration failed.
bool dm_closing_failed_connection();

}  // namespace kov
