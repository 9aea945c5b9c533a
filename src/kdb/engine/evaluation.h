// Values and conditions, against the rows that the table references have at hand.
#pragma once

#include "kdb/sql/tree.h"

namespace kov::kdb {

enum class Truth { no, unknown, yes };

// A partial evaluation runs no subquery and takes its result for unknown. When it says yes or no, so would a full one.
enum class Evaluation { full, partial };

// No condition at all is true.
Truth kdb_eval_condition(const Node* condition, Evaluation how = Evaluation::full);

// A text is valid for as long as the rows are at hand.
Value kdb_eval_value(const Node& node);

// Both values are of one type, and not null.
int kdb_compare(const Value& a, const Value& b);

// `operation` is one of + - * /. NULL for a null operand or a zero divisor.
Value calculate(char operation, const Value& a, const Value& b);

// An empty `escape` means none.
bool kdb_like(std::string_view text, std::string_view pattern, std::string_view escape);

}  // namespace kov::kdb
