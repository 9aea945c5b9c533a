// The one session that every case of the transaction manager's benchmarks runs in, whatever order they run in: the
// screen manager with a display that records its notices, the KDB and ODBC engines and the transaction manager,
// started once in a scratch directory of its own. Each case makes its own screen, connection and transaction current
// before it starts, since the case before it may have left others current.
#pragma once

#include <string>

#include "support/session.h"

namespace kov::bench {

test::Session& tm_bench_session();

// Makes the KDB database `database` in the session's folder and declares the connection `connection` on it, which the
// engine's statements without a prefix then run on: until a connection is named so, they run on the engine's first,
// which another case may have declared. Whether every step succeeded; the steps after a failed one are not taken.
bool kdb_database_made(const std::string& database, const std::string& connection);

}  // namespace kov::bench
