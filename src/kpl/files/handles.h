// The files that KPL opens by handle.
#pragma once

namespace kov {

// At a shut-down of the screen manager: closes every file still open, whatever the program left, and clears the last
// error, so that a new start has all handles free.
void fio_close_all();

}  // namespace kov
