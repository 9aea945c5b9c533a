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

// The application's source control, told of each member that is written. While the slot is empty every check-out
// succeeds. The record lives only for the call.
inline int (*lib_source_control)(kov_source_control_request request, const lib_member_rec& member) = nullptr;

// A stream for a member's new contents, checked out; null when the library is not writable, the name is empty or the
// check-out is refused. qz_close stores the member, under the kind that its identification block gives, and checks it
// in; dropping the stream or closing it with `discard` cancels the check-out. Until a store succeeds the library is
// unchanged.
Stream lib_member_open(Library& library, std::string_view name);

// Copies a binary member of the open libraries to a new temporary file, which the caller deletes. Nothing when there
// is no such member, or when it cannot be copied (which is reported).
std::optional<std::string> lib_extract_to_temp(std::string_view name);

}  // namespace kov
