// The driver of the built-in database.
#pragma once

#include <kov/dm_driver.h>

namespace kov {

inline constexpr const char* kdb_engine_name = "kdb";

int kdbdrv_support(int operation);

// Whether a commit refused on the connection leaves its transaction standing: so on a KDB database that is still open,
// whose journal keeps the transaction for the next commit or rollback.
bool dm_kdb_keeps_refused_transaction(const connection_rec* connection);

// Whether the current engine is the built-in database's, whose number columns store as 0 a value that holds no number
// (an empty one too).
bool dm_kdb_is_current();

}  // namespace kov
