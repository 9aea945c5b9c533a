// Values, and conversions between their types.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "kdb/kdb.h"

namespace kov::kdb {

using Type = KdbType;

inline constexpr int base_year = 1900;

struct DateTime {
    auto operator<=>(const DateTime&) const = default;

    int32_t year = 0;   // minus base_year
    int32_t month = 0;  // from 1
    int32_t day = 0, hour = 0, minute = 0, second = 0;
};

constexpr bool is_integer(Type type) { return type == Type::smallint || type == Type::integer; }
constexpr bool is_real(Type type) { return type == Type::real || type == Type::double_real; }
constexpr bool is_value_type(Type type) { return type >= Type::smallint && type <= Type::text; }

// It does not own its text. `unknown` is the value of a column whose row is not at hand.
struct kdb_value_rec {
    static kdb_value_rec of_integer(int32_t number, Type type = Type::integer) {
        return {.type = type, .integer = number};
    }
    static kdb_value_rec of_real(double number, Type type = Type::double_real) {
        return {.type = type, .real = number};
    }
    static kdb_value_rec of_text(std::string_view text) { return {.type = Type::text, .text = text}; }
    static kdb_value_rec of_date(const DateTime& date) { return {.type = Type::datetime, .date = date}; }

    bool is_null() const { return !is_value_type(type); }

    Type type = Type::null;
    int32_t integer = 0;
    double real = 0;
    std::string_view text = {};
    DateTime date = {};
};

using Value = kdb_value_rec;

class OwnedValue {
public:
    OwnedValue& operator=(const Value& value) {
        text_ = value.text;
        value_ = value;
        return *this;
    }
    // Valid until the next assignment.
    Value get() const {
        Value value = value_;
        value.text = text_;
        return value;
    }

private:
    Value value_;
    std::string text_;
};

// A column of a table or of a result.
struct kdb_column_rec {
    std::string name;
    Type type = Type::none;
    int length = 0;  // as the caller holds it; for a text, the most characters
    bool not_null = false;
};

// The length of every value of a type; 0 for texts.
int natural_length(Type type);

// A text made here lies in `buffer`. Null values stay as they are. Fails with kdb_bad_datetime or kdb_out_of_range.
Value kdb_value_convert(const Value& value, Type type, std::string& buffer);
// Also cuts a text to the column's length.
Value convert_for(const kdb_column_rec& column, const Value& value, std::string& buffer);
// The value that a row keeps in the column. A text kept in a number column must be a number to its end, blanks
// around it aside, so that what was written is never kept as some other number; a blank text gives 0 with the
// warning, as elsewhere. Fails as convert_for does, and with kdb_type_mismatch for a text that is no number.
Value kdb_stored_form(const kdb_column_rec& column, const Value& value, std::string& buffer);

// The type in which two values are combined; `none` when they cannot be. Where one has no type, the other's.
Type kdb_common_type(Type a, Type b);

DateTime kdb_parse_datetime(std::string_view text);
// The number at the start of a text, blanks before it aside, in any locale; false when there is none.
bool scan_number(std::string_view text, double& number);

}  // namespace kov::kdb
