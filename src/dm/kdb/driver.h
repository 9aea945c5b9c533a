// The driver of the built-in database.
#pragma once

namespace kov {

inline constexpr const char* kdb_engine_name = "kdb";

int kdbdrv_support(int operation);

}  // namespace kov
