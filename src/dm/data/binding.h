// Bind markers, and the values that an execution gives them.
#pragma once

#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

struct Cursor;

struct Parameter : dm_bind_rec {};

// Finds the markers in the cursor's statement, rewrites them for its engine and makes its parameters. 0 or DM_BAD_ARGS.
int dm_bind_scan(Cursor& cursor);
// Gives the current cursor's parameters the values of a USING list, and binds them. 0 or a message number.
int dm_bind_values(Cursor& cursor, std::string_view values);
// Drops the values; the parameters stay. Destroying a parameter drops its value too.
void dm_bind_release(Cursor& cursor);

}  // namespace kov
