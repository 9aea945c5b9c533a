// The one session of the java benchmarks. Its cases run in any order, so none of them may end the screen manager
// under another: each opens the screen it needs on this session instead.
#pragma once

#include "support/session.h"

namespace kov::test {

inline Session& bench_session() {
    static Session session;
    return session;
}

}  // namespace kov::test
