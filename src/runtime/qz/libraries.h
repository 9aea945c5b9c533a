// The open libraries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/library.h>

#include "runtime/qz/blocks.h"

namespace kov {

class Library;

// Null when no open library has that number. Valid until the library is closed.
Library* lib_find_by_number(int number);
bool lib_is_writable(const Library& library);
std::vector<std::string> lib_member_names(const Library& library, FileKind kind);

// A member for reading, with or without the kind's default extension; null when there is none.
Stream lib_member_read(Library& library, std::string_view name, FileKind kind);
// The same from all open libraries: the application's, newest first, then the system's.
Stream lib_find_member(std::string_view name, FileKind kind);

// A stream for a member's new contents; null when the library is not writable or the name is empty. qz_close checks
// the member in, under the kind that its identification block gives. Until that succeeds the library is unchanged.
Stream lib_member_open(Library& library, std::string_view name);

// Copies a binary member of the open libraries to a new temporary file, which the caller deletes. Nothing when there
// is no such member, or when it cannot be copied (which is reported).
std::optional<std::string> lib_extract_to_temp(std::string_view name);

}  // namespace kov
