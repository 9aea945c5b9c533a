// A column's default as a data source writes it in its catalog, read as the value that it gives a row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov::odbc {

// The value of a default written so: a number, or a text in quotes (a quote doubled inside them stands for one),
// either maybe in parentheses or followed by a cast to a type ("'P1'::bpchar"), or a single word that is a text whose
// quotes the catalog left out; NULL, or no text at all, as an empty text. Nothing for any other expression, whose value
// is known only when the row is written: a function's result, the date, the user, a calculation.
std::optional<std::string> plain_default(std::string_view written);

}  // namespace kov::odbc
