#include "dm/odbc/parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "dm/data/result_shape.h"
#include "dm/engine.h"
#include "dm/odbc/dates.h"
#include "dm/odbc/environment.h"
#include "fields/numbers.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

constexpr size_t time_length = 8, date_length = 10, timestamp_length = 19;
constexpr size_t longest_binary = 255, longest_char = 254;
constexpr SQLULEN double_digits = 15;
constexpr size_t longest_name = 255;

// The value as the database manager hands it over.
struct Given {
    explicit Given(const dm_bind_rec& bind)
        : type(bind.type & DM_TYPE_MASK),
          is_output(bind.type & (DM_TYPE_OUTPUT | DM_TYPE_INPUT_OUTPUT)),
          is_input(!is_output || (bind.type & DM_TYPE_INPUT_OUTPUT)),
          is_null(bind.type & DM_TYPE_NULL),
          length(static_cast<size_t>(std::max(bind.length, 0))) {
        const char* const value = static_cast<const char*>(bind.value);
        if (!value || is_null || !is_input) return;
        // The length of an input/output text is that of its target.
        if (type == DM_TYPE_BINARY) {
            bytes = {value, length};
        } else {
            bytes = is_output ? std::string_view(value) : std::string_view(value, strnlen(value, length));
        }
    }

    size_t room() const { return std::max({is_output ? length : 0, bytes.size(), size_t{1}}); }
    // An output or NULL has none.
    bool has_text() const { return is_input && !is_null; }

    int type;
    bool is_output, is_input, is_null;
    size_t length;
    std::string_view bytes = "";
};

bool is_short_text(SQLSMALLINT type) { return type == SQL_CHAR || type == SQL_VARCHAR; }

SQLSMALLINT guessed_type(const Given& given) {
    if (given.type >= DM_TYPE_INT && given.type <= DM_TYPE_LONG) return SQL_INTEGER;
    if (given.type == DM_TYPE_FLOAT || given.type == DM_TYPE_DOUBLE) return SQL_DOUBLE;
    if (given.type == DM_TYPE_BINARY) return given.room() <= longest_binary ? SQL_BINARY : SQL_LONGVARBINARY;
    if (given.type != DM_TYPE_DATE) return given.room() <= longest_char ? SQL_CHAR : SQL_LONGVARCHAR;
    if (environment().new_date_binding) return SQL_TYPE_TIMESTAMP;
    return given.room() == time_length   ? SQL_TYPE_TIME
           : given.room() == date_length ? SQL_TYPE_DATE
                                         : SQL_TYPE_TIMESTAMP;
}

void describe(const StatementHandle& statement, Parameter& parameter, SQLUSMALLINT number, bool is_output) {
    if (std::exchange(parameter.was_described, true)) return;
    ParameterType type;
    SQLSMALLINT nullable = 0;
    if (!succeeded(SQLDescribeParam(statement, number, &type.sql_type, &type.size, &type.decimal_digits, &nullable)))
        return;
    type.sql_type = modern_type(type.sql_type);
    parameter.described = type;

    SQLHDESC descriptor = nullptr;
    char name[longest_name + 1] = "";
    if (is_output && succeeded(SQLGetStmtAttr(statement, SQL_ATTR_IMP_PARAM_DESC, &descriptor, 0, nullptr)))
        SQLGetDescField(descriptor, static_cast<SQLSMALLINT>(number), SQL_DESC_NAME, name, longest_name, nullptr);
    parameter.described_name = name;
}

ParameterType choose_type(const Parameter& parameter, const Given& given, DataSource& source) {
    // Some sources describe every parameter as a text, which bytes would not survive.
    const bool trusted = parameter.described && (given.type != DM_TYPE_BINARY ||
                                                 family_of(parameter.described->sql_type) == TypeFamily::binary);
    ParameterType type = trusted ? *parameter.described : ParameterType{source.nearest_type(guessed_type(given))};
    if (given.type == DM_TYPE_DATE && type.sql_type == SQL_VARCHAR &&
        (environment().force_date_convert || source.dialect.force_date_convert)) {
        type = {SQL_TYPE_TIMESTAMP};
        source.text_conversions = 0;
    }
    return type;
}

template <typename Value>
void hold(Parameter& parameter, SQLSMALLINT c_type, const Value& value) {
    parameter.c_type = c_type;
    parameter.buffer.assign(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename Value>
Value held(const Parameter& parameter) {
    Value value;
    std::memcpy(&value, parameter.buffer.data(), sizeof value);
    return value;
}

// Whether nothing but blanks, or a decimal point and zeros, follows a whole number.
bool is_whole_after(std::string_view rest) {
    rest = trim(rest);
    if (rest.starts_with('.') || rest.starts_with(rt_decimal_char())) rest.remove_prefix(1);
    return rest.find_first_not_of('0') == std::string_view::npos;
}

// False when the text is no whole number of 64 bits: it goes as it is, for the source to take or refuse, never as
// some other number ("12abc" as 12, "abc" as 0, "12.5" as 12).
bool hold_integer(Parameter& parameter, const Given& given, SQLSMALLINT sql_type) {
    std::string_view text = trim(given.bytes);
    if (text.starts_with('+')) text.remove_prefix(1);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool is_whole = error == std::errc() && is_whole_after(text.substr(static_cast<size_t>(end - text.data())));
    if (!is_whole && given.has_text()) return false;
    if (sql_type != SQL_BIGINT && given.type == DM_TYPE_UNSIGNED && std::in_range<uint32_t>(number)) {
        hold(parameter, SQL_C_ULONG, static_cast<uint32_t>(number));
    } else if (sql_type != SQL_BIGINT && std::in_range<int32_t>(number)) {
        hold(parameter, SQL_C_SLONG, static_cast<int32_t>(number));
    } else {
        hold(parameter, SQL_C_SBIGINT, number);
    }
    return true;
}

// False when the text is no date.
bool hold_date(Parameter& parameter, const Given& given) {
    const std::optional<dm_date_rec> date = read_date(given.bytes);
    if (!date) return false;
    const auto part = [](int number) { return static_cast<SQLUSMALLINT>(std::max(number, 0)); };
    const auto year = static_cast<SQLSMALLINT>(part(date->year + DM_YEAR_BASE));
    const SQLUSMALLINT month = part(date->month + 1), day = part(date->day);
    const SQLUSMALLINT hour = part(date->hour), minute = part(date->minute), second = part(date->second);
    if (has_date(*date) == has_time(*date)) {
        hold(parameter, SQL_C_TYPE_TIMESTAMP, SQL_TIMESTAMP_STRUCT{year, month, day, hour, minute, second, 0});
    } else if (has_date(*date)) {
        hold(parameter, SQL_C_TYPE_DATE, SQL_DATE_STRUCT{year, month, day});
    } else {
        hold(parameter, SQL_C_TYPE_TIME, SQL_TIME_STRUCT{hour, minute, second});
    }
    return true;
}

// A plain decimal number ("-0012.50"): its significant digits (from the first to the last that is not zero, leaving
// out the point) and the digits after its point.
struct PlainDecimal {
    size_t significant;
    size_t scale;
};

std::optional<PlainDecimal> read_plain_decimal(std::string_view text) {
    text = trim(text);
    if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto is_digits = [](std::string_view part) { return part.find_first_not_of("0123456789") == part.npos; };
    if ((whole.empty() && fraction.empty()) || !is_digits(whole) || !is_digits(fraction)) return std::nullopt;
    const size_t first = text.find_first_of("123456789"), last = text.find_last_of("123456789");
    if (first == text.npos) return PlainDecimal{0, fraction.size()};
    const bool spans_point = point != text.npos && first < point && point < last;
    return PlainDecimal{last - first + 1 - (spans_point ? 1 : 0), fraction.size()};
}

// An exact number with more digits than a double keeps goes as its text, which every source takes for a decimal
// parameter whatever conversions it lists: a double would change the number. An output goes as its text whatever it
// holds.
std::optional<PlainDecimal> long_decimal(const Given& given, SQLSMALLINT sql_type) {
    if (given.is_output || !given.has_text() || family_of(sql_type) != TypeFamily::exact) return std::nullopt;
    const std::optional<PlainDecimal> number = read_plain_decimal(given.bytes);
    if (!number || number->significant <= std::numeric_limits<double>::digits10) return std::nullopt;
    return number;
}

// False when the value stays as it is. What cannot be converted goes as a text, for the source to judge.
bool convert(Parameter& parameter, const Given& given, SQLSMALLINT sql_type, const DataSource& source) {
    if (given.type == DM_TYPE_BINARY || (!given.is_output && source.converts_text_to(sql_type))) return false;
    if (long_decimal(given, sql_type) || parameter.is_exact_text) return false;
    switch (family_of(sql_type)) {
        case TypeFamily::integer: return hold_integer(parameter, given, sql_type);
        case TypeFamily::date_time: return hold_date(parameter, given);
        case TypeFamily::exact:
        case TypeFamily::approximate: {
            std::string_view text = given.bytes;
            const double number = val_scan_double(text);
            // Beyond the range of the kind, the scan gives the largest double and a float would be an infinity.
            const double largest =
                sql_type == SQL_REAL ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
            const bool is_number =
                trim(text).empty() && text.size() < given.bytes.size() && std::fabs(number) < largest;
            if (!is_number && given.has_text()) return false;
            if (sql_type == SQL_REAL) {
                hold(parameter, SQL_C_FLOAT, static_cast<float>(number));
            } else {
                hold(parameter, SQL_C_DOUBLE, number);
            }
            return true;
        }
        default: return false;
    }
}

SQLSMALLINT digits_after_point(std::string_view number) {
    const size_t point = number.find_first_not_of("0123456789", number.starts_with('-'));
    return static_cast<SQLSMALLINT>(point == std::string_view::npos ? 0 : number.size() - point - 1);
}

// The arguments of SQLBindParameter that the Parameter does not keep.
struct Binding {
    ParameterType type;
    const void* value;
    size_t room;
};

Binding converted_binding(Parameter& parameter, const Given& given, ParameterType type, const Dialect& dialect) {
    const bool keeps_scale = parameter.c_type == SQL_C_DOUBLE && (given.is_output || dialect.bind_set_scale);
    if (!keeps_scale) type.decimal_digits = 0;
    if (type.sql_type == SQL_TYPE_TIMESTAMP) type.size = timestamp_length;
    if (type.size == 0) type.size = double_digits;
    parameter.indicator = std::ssize(parameter.buffer);
    return {type, parameter.buffer.data(), parameter.buffer.size()};
}

Binding plain_binding(Parameter& parameter, const Given& given, ParameterType type, const DataSource& source) {
    const SQLSMALLINT sql_type = type.sql_type;
    Binding binding{{sql_type, given.room()}, given.bytes.data(), given.bytes.size()};
    const bool is_binary = given.type == DM_TYPE_BINARY || family_of(sql_type) == TypeFamily::binary;
    parameter.c_type = is_binary ? SQL_C_BINARY : SQL_C_CHAR;
    parameter.indicator = std::ssize(given.bytes);
    if (given.is_output) {
        // Whatever its precision is said to be, an exact number has room for all its digits.
        const size_t room =
            parameter.is_exact_text ? std::max<size_t>(given.room(), longest_exact_number) : given.room();
        parameter.buffer.assign(given.bytes).resize(room + !is_binary);
        binding.value = parameter.buffer.data();
        binding.room = parameter.buffer.size();
    }
    if (parameter.is_exact_text) {
        if (type.size == 0) type.size = binding.room - 1;
        binding.type = type;
    }
    if (is_binary) return binding;

    const Dialect& dialect = source.dialect;
    const bool has_fraction =
        (given.type >= DM_TYPE_FLOAT && given.type <= DM_TYPE_PACKED) || given.type == DM_TYPE_MONEY;
    if (dialect.count_decimal_digits && has_fraction) binding.type.decimal_digits = digits_after_point(given.bytes);
    // Such a decimal states its scale, so that a source that lists no conversion from texts keeps its fraction.
    const std::optional<PlainDecimal> decimal = long_decimal(given, sql_type);
    if (decimal && !source.converts_text_to(sql_type))
        binding.type.decimal_digits = static_cast<SQLSMALLINT>(decimal->scale);
    if (dialect.force_char_binding && sql_type == SQL_VARCHAR) binding.type.sql_type = SQL_CHAR;
    if (given.is_output && sql_type == SQL_LONGVARCHAR) binding.type.sql_type = SQL_VARCHAR;
    if (sql_type == SQL_TYPE_TIMESTAMP && (dialect.long_date_bind || given.is_null))
        binding.type.size = std::max<SQLULEN>(binding.type.size, timestamp_length);
    if (given.is_output && source.is_version_3_80) {
        parameter.direction = given.is_input ? input_output_stream : output_stream;
        parameter.indicator = given.is_input ? SQL_DATA_AT_EXEC : 0;
        binding.value = &parameter;  // the token by which the driver asks for it
    }
    return binding;
}

// The rules for an empty text.
void settle_empty_text(Given& given, SQLSMALLINT sql_type, const Dialect& dialect) {
    if (!given.is_input || given.is_null || given.type == DM_TYPE_BINARY || !given.bytes.empty()) return;
    if (dialect.force_char_binding && is_short_text(sql_type) && given.type == DM_TYPE_CHAR) {
        given.bytes = " ";
    } else if (environment().blank_as_null && (is_short_text(sql_type) || sql_type == SQL_LONGVARCHAR)) {
        given.is_null = true;
    }
}

// Whether the source's description of a parameter may stand for any column: it gave none, or a long text, which is
// how a source that knows no parameter types describes each (SQLite does).
bool is_vague(const Parameter& parameter) {
    if (!parameter.described) return true;
    const SQLSMALLINT type = parameter.described->sql_type;
    return type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR;
}

// No text is no date, and no number: an empty text given where the data source takes a number (a text field over a
// number column) is NULL, written and compared as such, where a server that reads the text as a number refuses it,
// and one that keeps the text would hold a text among the numbers. Where the description is vague, the column that
// the statement writes the value into decides; a value it compares stays a text, so that rows that hold the empty
// text are still found.
bool is_empty_value(const Parameter& parameter, const Given& given, SQLSMALLINT sql_type,
                    const ColumnTypeOf& column_type) {
    if (!given.is_input || given.is_null || !trim(given.bytes).empty()) return false;
    if (family_of(sql_type) == TypeFamily::other && given.type != DM_TYPE_BINARY && is_vague(parameter))
        sql_type = column_type();
    switch (family_of(sql_type)) {
        case TypeFamily::date_time: return true;
        case TypeFamily::integer:
        case TypeFamily::exact:
        case TypeFamily::approximate: return given.type != DM_TYPE_BINARY;
        default: return false;
    }
}

std::string output_name(const Parameter& parameter, const dm_bind_rec& bind, int number) {
    std::string name(text_view(bind.written_name));
    if (name.empty()) name = parameter.described_name;
    if (name.empty()) name = dm_alias_target("", number);
    return name.substr(name.starts_with('@'), longest_name);
}

SQLRETURN receive_stream(const StatementHandle& statement, Parameter& parameter, SQLUSMALLINT number) {
    parameter.buffer.clear();
    for (;;) {
        char piece[4096] = "";
        SQLLEN remaining = 0;
        const SQLRETURN code = SQLGetData(statement, number, SQL_C_CHAR, piece, sizeof piece, &remaining);
        if (!succeeded(code)) return code == SQL_NO_DATA ? SQLRETURN{SQL_SUCCESS} : code;
        if (remaining != SQL_NULL_DATA) parameter.buffer += piece;
        parameter.indicator = remaining == SQL_NULL_DATA ? remaining : std::ssize(parameter.buffer);
        if (remaining != SQL_NO_TOTAL && remaining < std::ssize(piece)) return code;
    }
}

// The database manager has no type for a 64-bit number, and takes a date in the form in which columns deliver it.
std::optional<std::string> output_as_text(const Parameter& parameter) {
    SQL_TIMESTAMP_STRUCT stamp{};
    std::memcpy(&stamp, parameter.buffer.data(), std::min(parameter.buffer.size(), sizeof stamp));
    dm_date_rec date{
        stamp.second, stamp.minute, stamp.hour, stamp.day, stamp.month - 1, stamp.year - DM_YEAR_BASE, 0, 0, 0};
    switch (parameter.c_type) {
        case SQL_C_SBIGINT: return std::to_string(held<int64_t>(parameter));
        case SQL_C_TYPE_TIMESTAMP: return date_text(date);
        case SQL_C_TYPE_DATE: date.hour = DM_DATE_ABSENT; return date_text(date);
        case SQL_C_TYPE_TIME: {
            const auto time = held<SQL_TIME_STRUCT>(parameter);
            return date_text({time.second, time.minute, time.hour, 0, 0, DM_YEAR_ABSENT, 0, 0, 0});
        }
        default: return std::nullopt;
    }
}

dm_data_type output_type(SQLSMALLINT c_type) {
    switch (c_type) {
        case SQL_C_SLONG: return DM_TYPE_INT;
        case SQL_C_ULONG: return DM_TYPE_UNSIGNED;
        case SQL_C_FLOAT: return DM_TYPE_FLOAT;
        case SQL_C_DOUBLE: return DM_TYPE_DOUBLE;
        case SQL_C_BINARY: return DM_TYPE_BINARY;
        case SQL_C_TYPE_DATE:
        case SQL_C_TYPE_TIME:
        case SQL_C_TYPE_TIMESTAMP: return DM_TYPE_DATE;
        default: return DM_TYPE_CHAR;
    }
}

}  // namespace

int bind_parameter(const StatementHandle& statement, DataSource& source, Parameter& parameter, int number,
                   const dm_bind_rec& bind, const ColumnTypeOf& column_type) {
    const auto position = static_cast<SQLUSMALLINT>(number);
    Given given(bind);
    describe(statement, parameter, position, given.is_output);
    const ParameterType type = choose_type(parameter, given, source);
    settle_empty_text(given, type.sql_type, source.dialect);

    parameter.direction = !given.is_output ? SQL_PARAM_INPUT
                          : given.is_input ? SQL_PARAM_INPUT_OUTPUT
                                           : SQL_PARAM_OUTPUT;
    if (given.is_output) parameter.name = output_name(parameter, bind, number);
    parameter.is_exact_text = given.is_output && family_of(type.sql_type) == TypeFamily::exact;
    const Binding binding = convert(parameter, given, type.sql_type, source)
                                ? converted_binding(parameter, given, type, source.dialect)
                                : plain_binding(parameter, given, type, source);
    if (given.is_null || is_empty_value(parameter, given, type.sql_type, column_type))
        parameter.indicator = SQL_NULL_DATA;

    void* const value = const_cast<void*>(binding.value);
    SQLRETURN code = SQLBindParameter(statement, position, parameter.direction, parameter.c_type, binding.type.sql_type,
                                      binding.type.size, binding.type.decimal_digits, value,
                                      static_cast<SQLLEN>(binding.room), &parameter.indicator);
    // The oldest drivers know only this call, which cannot say how much room an output has.
    if (!succeeded(code) && !given.is_output) {
        code = SQLSetParam(statement, position, parameter.c_type, binding.type.sql_type, binding.type.size, 0, value,
                           &parameter.indicator);
    }
    return statement.check(code);
}

SQLRETURN exchange_streams(const StatementHandle& statement, std::vector<Parameter>& parameters, SQLRETURN code) {
    while (code == SQL_NEED_DATA || code == parameter_data_available) {
        SQLPOINTER token = nullptr;
        code = SQLParamData(statement, &token);
        if (code != SQL_NEED_DATA && code != parameter_data_available) return code;

        const auto found = std::ranges::find_if(parameters, [&](const Parameter& one) { return &one == token; });
        if (found == parameters.end()) return SQL_ERROR;
        const SQLRETURN moved =
            code == SQL_NEED_DATA
                ? SQLPutData(statement, found->buffer.data(), std::ssize(text_view(found->buffer.c_str())))
                : receive_stream(statement, *found, static_cast<SQLUSMALLINT>(found - parameters.begin() + 1));
        if (!succeeded(moved)) return moved;
    }
    return code;
}

void describe_output(Parameter& parameter, dm_param_block& answer) {
    answer.type = parameter.is_exact_text ? DM_TYPE_DOUBLE | dm_type_number_as_text : output_type(parameter.c_type);
    if (const std::optional<std::string> text = output_as_text(parameter)) parameter.buffer = *text;

    size_t size = parameter.buffer.size();
    if (answer.type == DM_TYPE_CHAR || parameter.is_exact_text) size = text_view(parameter.buffer.c_str()).size();
    if (answer.type == DM_TYPE_BINARY) size = std::min(size, static_cast<size_t>(parameter.indicator));
    answer.index = parameter.indicator == SQL_NULL_DATA ? 0 : static_cast<int>(size);
    answer.length = answer.row = static_cast<int>(parameter.buffer.size()) + 1;
    answer.object = parameter.buffer.data();
    answer.value = std::max(static_cast<int>(copy_text({answer.text, longest_name + 1}, parameter.name)), 1);
}

std::optional<int> integer_output(const Parameter& parameter) {
    const bool is_integer = parameter.c_type == SQL_C_SLONG || parameter.c_type == SQL_C_ULONG;
    if (!parameter.is_output() || !is_integer || parameter.indicator == SQL_NULL_DATA) return std::nullopt;
    return held<int32_t>(parameter);
}

}  // namespace kov::odbc
