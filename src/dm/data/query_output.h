// CATQUERY and REDIRECT: rows as lines of text, in a file or in one field.
#pragma once

#include <string_view>

#include "runtime/files.h"

namespace kov {

struct QueryOutput {
    // The whole result goes to the file at once, so there is nothing to continue.
    bool to_file_only() const { return file && !also_to_targets; }

    File file;
    bool also_to_targets = false;
};

int dm_catquery_statement(std::string_view text);
int dm_redirect_statement(std::string_view text);

}  // namespace kov
