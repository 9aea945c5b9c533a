// The parts of a call text: a name, and the arguments after it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/calc/calc.h"
#include "kpl/calls.h"

namespace kov {

// Take a quoted name or one that runs to a blank, and the blanks around it. A procedure's also ends at "(".
std::string_view scan_module_name(std::string_view& cursor);
std::string_view scan_procedure_name(std::string_view& cursor);

// What a procedure can take.
inline constexpr std::size_t max_call_arguments = 20;
inline constexpr std::size_t max_call_argument_bytes = 2048;  // of all together, each with its terminator
inline constexpr std::size_t integer_digits_at_most = sizeof "-2147483648" - 1;

struct Arguments {
    std::vector<std::string> texts{};
    int error = 0;  // a message number
};

// The words as they are written. Those after the twentieth are dropped.
Arguments kpl_parse_word_args(std::string_view text);
// The values of expressions separated by commas.
Arguments kpl_parse_expr_args(std::string_view text, CalcPlace place);

// SM_EOL when a procedure cannot take so many arguments, or so much text in them; else 0.
// Unwritten digits beside `numbers` count as written.
int kpl_argument_limit_error(std::span<const std::string> texts, std::span<const ArgumentNumber> numbers = {});

}  // namespace kov
