#pragma once

#include "kdb/kdb.h"

namespace kov::kdb {

// Any error ends the whole call, however deep in a query it arises, so inside the engine errors are thrown. The call
// interface catches every one and answers its code.
struct Failure {
    kdb_code code;
};

[[noreturn]] inline void fail(kdb_code code) { throw Failure{code}; }

inline void require(bool condition, kdb_code otherwise) {
    if (!condition) fail(otherwise);
}

}  // namespace kov::kdb
