// Finding a file by name. Each place is tried with and then without the kind's default extension (SO_FEXTENSION for
// screens, SO_REXTENSION for reports, "bin" for configuration files). Streams come positioned at their start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/qz/blocks.h"

namespace kov {

// A memory-resident image, else a member of an open library, else qz_search_path_open. Null when there is none.
Stream qz_find_open(std::string_view name, FileKind kind);

// The name as given, then in each directory of the start-up path list and of SMPATH. A file of the wanted kind is
// preferred; failing that, the first file of that name is opened, so that its reader can say what is wrong with it.
// KPL is the exception: a file that is not in the stored form is not found as FileKind::kpl.
Stream qz_search_path_open(std::string_view name, FileKind kind);

// The names under which a file of the kind is looked for, in order.
std::vector<std::string> qz_candidate_names(std::string_view name, FileKind kind);

// The directories searched before those of SMPATH. The system's config directory is searched last of all.
std::vector<std::string>& qz_startup_path();

// The answer of `reader(KFILE&)`, or -1 when the file is not found.
template <typename Reader>
int qz_with_found_file(Reader reader, std::string_view name, FileKind kind) {
    const Stream stream = qz_find_open(name, kind);
    return stream ? reader(*stream) : -1;
}

}  // namespace kov
