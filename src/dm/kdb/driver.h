// The driver of the built-in database.
#pragma once

#include <kov/dm_driver.h>

namespace kov {

inline constexpr const char* kdb_engine_name = "kdb";
// The engine's model is "dm_kdb1".
inline constexpr const char* kdb_model_prefix = "kdb";

int kdbdrv_support(int operation);

// Whether a commit refused on the connection leaves its transaction standing: so on a KDB database that is still open,
// whose journal keeps the transaction for the next commit or rollback.
bool dm_kdb_keeps_refused_transaction(const connection_rec* connection);

// Whether the current engine is the built-in database's, whose number columns store an empty value as 0 (and refuse
// one that holds no number), under whichever name the application registered it and through whichever routine that
// reaches the driver.
bool dm_kdb_is_current();

}  // namespace kov
