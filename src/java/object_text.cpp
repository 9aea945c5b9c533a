#include "java/object_text.h"

#include <cctype>
#include <optional>
#include <string>

#include <kov/messages.h>

#include "com/call_text.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_part = 255;
constexpr int code_unreadable = -109;
constexpr int code_failed = -1;

bool begins_name(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool continues_name(char c) {
    return begins_name(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '/';
}

// A quoted text that ends its argument is the value the evaluator would give it, so it is taken as it stands.
std::optional<std::string> lone_quoted_text(std::string_view& cursor) {
    std::string_view rest = cursor;
    std::optional<std::string> text = ref_scan_quoted(rest);
    if (!text) return std::nullopt;
    rest = rt_skip_blanks(rest);
    if (!rest.empty() && rest.front() != ',' && rest.front() != ')') return std::nullopt;
    cursor = rest;
    return text;
}

// Plain decimal digits before a blank, a "," or a ")" that no digit follows (where a decimal comma could make them
// a number with a fraction): their value, as the number reader would give it.
std::optional<int> plain_number(std::string_view& cursor) {
    constexpr std::size_t most_digits = 9;
    std::size_t digits = 0;
    while (digits < cursor.size() && cursor[digits] >= '0' && cursor[digits] <= '9') ++digits;
    if (digits == 0 || digits > most_digits) return std::nullopt;
    if (digits < cursor.size()) {
        const char next = cursor[digits];
        if (next != ' ' && next != ',' && next != ')') return std::nullopt;
        if (digits + 1 < cursor.size() && cursor[digits + 1] >= '0' && cursor[digits + 1] <= '9') return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (cursor[i] - '0');
    cursor.remove_prefix(digits);
    return value;
}

}  // namespace

bool JavaTextReader::fail(int code, int message, std::string_view text) {
    if (error_.code == 0) error_ = {code, message, std::string(text)};
    return false;
}

void JavaTextReader::leading(std::string_view keyword) {
    cursor_ = rt_skip_blanks(cursor_);
    if (!keyword.empty() && cursor_.starts_with(keyword)) cursor_ = rt_skip_blanks(cursor_.substr(keyword.size()));
    if (cursor_.starts_with('(')) {
        bracketed_ = true;
        cursor_ = rt_skip_blanks(cursor_.substr(1));
    }
}

bool JavaTextReader::quoted_part(std::string& out) {
    const std::string_view start = cursor_;
    std::optional<std::string> part = ref_scan_argument(cursor_);
    if (!part || part->size() > max_part) return fail(code_unreadable, SM_COM_MISSING_VALUE, start);
    out = std::move(*part);
    cursor_ = rt_skip_blanks(cursor_);
    return true;
}

bool JavaTextReader::object_id(int& out) {
    const std::string_view start = cursor_;
    if (const std::optional<int> id = plain_number(cursor_)) {
        out = *id;
        cursor_ = rt_skip_blanks(cursor_);
        return true;
    }
    std::string part;
    if (!quoted_part(part)) return false;
    std::string_view digits = part;
    const std::optional<int> id = ref_scan_int(digits);
    if (!id) return fail(code_unreadable, SM_COM_MISSING_VALUE, start);
    out = *id;
    return true;
}

bool JavaTextReader::comma_after_object() {
    if (!cursor_.starts_with(',')) return fail(code_unreadable, SM_COM_NO_COMMA, cursor_);
    cursor_ = rt_skip_blanks(cursor_.substr(1));
    return true;
}

bool JavaTextReader::at(char c) const { return cursor_.starts_with(c); }

bool JavaTextReader::arguments(bool objects_allowed, std::vector<JavaArgument>& out) {
    if (!cursor_.starts_with(',')) return true;
    cursor_ = rt_skip_blanks(cursor_.substr(1));
    CalcTypes wanted{CalcType::string, CalcType::reference};
    if (objects_allowed) wanted.set(CalcType::java_object);
    while (true) {
        const std::string_view start = cursor_;
        // Made in place: an argument is large. After a failure the caller drops the list.
        JavaArgument& argument = out.emplace_back();
        if (std::optional<std::string> text = lone_quoted_text(cursor_)) {
            argument.value = calc_value_rec::of_string(std::move(*text));
        } else if (com_eval_arg(argument.value, wanted, cursor_)) {
            return fail(code_unreadable, SM_COM_MISSING_VALUE, start);
        }
        argument.source = std::string(start.substr(0, start.size() - cursor_.size()));
        if (argument.value.type == CalcType::reference && argument.value.reference) {
            argument.reference = ref_from_parse(*argument.value.reference);
            if (!argument.reference) return fail(code_unreadable, SM_FNUM, argument.source);
        } else if (!argument.value.is_text() && !(objects_allowed && argument.value.type == CalcType::java_object)) {
            return fail(code_unreadable, SM_FNUM, argument.source);
        }
        if (!cursor_.starts_with(',')) return true;
        cursor_ = rt_skip_blanks(cursor_.substr(1));
    }
}

bool JavaTextReader::end() {
    if (bracketed_) {
        if (!cursor_.starts_with(')')) return fail(code_failed, SM_MISSPARENS, cursor_);
        cursor_ = rt_skip_blanks(cursor_.substr(1));
    }
    if (!rt_skip_blanks(cursor_).empty()) return fail(code_failed, SM_EXCESS, cursor_);
    return true;
}

std::optional<JavaName> java_read_name(std::string_view part) {
    if (part.empty() || !begins_name(part.front())) return std::nullopt;
    std::size_t length = 1;
    while (length < part.size() && continues_name(part[length])) ++length;
    JavaName name{std::string(part.substr(0, length)), std::string(rt_skip_blanks(part.substr(length)))};
    for (char& c : name.name) c = c == '/' ? '.' : c;
    return name;
}

}  // namespace kov
