// The one session that every case of the transaction manager's benchmarks runs in, whatever order they run in: the
// screen manager with a display that records its notices, the KDB and ODBC engines and the transaction manager,
// started once in a scratch directory of its own. Each case makes its own screen, connection and transaction current
// before it starts, since the case before it may have left others current.
#pragma once

#include "support/session.h"

namespace kov::bench {

test::Session& tm_bench_session();

}  // namespace kov::bench
