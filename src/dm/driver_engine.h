// How a built-in driver knows its own engine outside its support routine.
#pragma once

#include <kov/dm_driver.h>

#include "dm/engine.h"

namespace kov {

// The engine record that a built-in driver filled when it was started, under whichever name the engine was
// registered: the driver data of its connections and cursors are the driver's own. The routine that the record names
// is no proof either way, since another routine may be put in front of the driver's. A record is remembered until
// the engine is closed.
class DriverEngine {
public:
    void remember(const engine_rec& engine) { engine_ = &engine; }
    void forget(const engine_rec& engine) {
        if (&engine == engine_) engine_ = nullptr;
    }

    bool is(const engine_rec* engine) const { return engine && engine == engine_; }
    bool is_current() const { return is(dm_current_engine); }
    // Whether the connection is one of the engine's.
    bool holds(const connection_rec* connection) const { return connection && is(connection->engine); }

private:
    const engine_rec* engine_ = nullptr;
};

}  // namespace kov
