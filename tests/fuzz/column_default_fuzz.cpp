// The input is a column's default as a catalog writes it, read as a value; and a text, quoted as a catalog writes a
// text default, read back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dm/odbc/column_default.h"

namespace {

using kov::odbc::plain_default;

std::string quoted(std::string_view text) {
    std::string written = "'";
    for (const char c : text) written.append(c == '\'' ? 2 : 1, c);
    return written + "'";
}

// Words that put a value into an expression whose result is another value: a test of it, or a time moved to a zone.
constexpr std::string_view operator_words[] = {"IS NULL",      "IS NOT NULL", "AND true",  "OR false",
                                               "AT TIME ZONE", "AT LOCAL",    "IN (1, 2)", "NOTNULL"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A value read is never longer than its text.
    if (const std::optional<std::string> value = plain_default(input); value && value->size() > input.size())
        std::abort();

    // As the catalogs write a text default: alone, in parentheses, cast to a type.
    const std::string text = quoted(input);
    for (const std::string& written : {text, "(" + text + ")", text + "::character varying", "(" + text + "::bpchar)",
                                       text + "::character varying(6)::text", text + "::text COLLATE \"C\""}) {
        if (plain_default(written) != input) std::abort();
    }
    // A text joined to another, or tested, is no plain value.
    if (plain_default(text + " || " + text) || plain_default(text + "::text || " + text)) std::abort();
    for (const std::string_view word : operator_words) {
        if (plain_default(text + "::text " + std::string(word)) ||
            plain_default("(" + text + "::text) " + std::string(word)))
            std::abort();
    }
    return 0;
}
