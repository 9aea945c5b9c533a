// The statements that run a generated SELECT: declaring the cursor, naming where its columns go, positioning it for
// one occurrence, and executing it with the bound values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tm/sql_info.h"

namespace kov {

// What the statements are positioned by.
struct gen_positions {
    int parent_occurrence = 0;
    int occurrence = 0;
};

// Appends the statements to `out`. 0; -15 when the info selects nothing; SM_MALLOC; SM_QUOTE, SM_NUMBER or SM_FNUM for
// a binding whose value cannot be read, with nothing appended.
int gen_build_select(const sql_info_rec& info, std::string_view cursor, gen_positions positions,
                     std::vector<std::string>& out);

// A binding's value as a USING list writes it: its tokens apart by single blanks, each field reference followed by
// `occurrence` (empty for none). 0, or the message number of the token that cannot be read.
int gen_write_value(std::string_view value, std::string_view occurrence, std::string& out);

// "[n]" for a binding positioned from `base`, or by its own occurrence; empty for an absolute occurrence 0.
std::string gen_occurrence_text(const gen_binding& binding, int base);

}  // namespace kov
