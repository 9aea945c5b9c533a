// CATQUERY and REDIRECT: rows as lines of text, in a file or in one field.
#pragma once

#include <string>
#include <string_view>

#include "runtime/files.h"

namespace kov {

struct QueryOutput {
    // The whole result goes to the file at once, so there is nothing to continue.
    bool to_file_only() const { return file && !also_to_targets; }
    bool to_field() const { return !field_name.empty(); }
    bool to_column_targets() const { return !to_file_only() && !to_field(); }

    File file;
    bool also_to_targets = false;
    bool heading = false;
    std::string field_name;
    std::string separator = "  ";
};

int dm_catquery_statement(std::string_view text);
int dm_redirect_statement(std::string_view text);

}  // namespace kov
