#include "dm/data/literals.h"

#include <algorithm>

#include <kov/dm_data.h>

#include "dm/connection.h"
#include "dm/data/dates.h"
#include "fields/amounts.h"
#include "fields/colon_expansion.h"
#include "fields/field_info.h"
#include "fields/text_edits.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct Value {
    std::string_view text;
    int type = DM_TYPE_CHAR;
    std::string_view format{};
};

// Without an escape character, a quote that the text lacks. 0 when there is none.
char delimiter_for(std::string_view text) {
    for (const char quote : text_view(dm_current_engine->quote_characters)) {
        if (dm_current_engine->quote_character != 0 || text.find(quote) == std::string_view::npos) return quote;
    }
    return 0;
}

const char* empty_text_literal() {
    const Connection* connection = dm_current_connection();
    if (connection && connection->has(DM_CONNECTION_BLANK_FOR_EMPTY)) return "' '";
    return dm_current_engine->empty_text_literal;
}

int quoted_text(std::string_view text, std::string& literal) {
    if (const char* special = text.empty() ? empty_text_literal() : nullptr) {
        literal = special;
        return 0;
    }
    const char delimiter = delimiter_for(text);
    if (delimiter == 0) return DM_BAD_ARGS;

    // An escape character that stood unescaped could swallow the closing delimiter.
    const char escape = dm_current_engine->quote_character;
    literal.assign(1, delimiter);
    for (const char c : text) {
        if (escape != 0 && (c == delimiter || c == escape)) literal += escape;
        literal += c;
    }
    literal += delimiter;
    return 0;
}

std::string number_text(const Value& value) {
    const std::string number = dm_bare_number(value.text, value.format);
    if (number.empty()) return dm_current_engine->null_word;
    const char prefix = value.type == DM_TYPE_MONEY ? dm_current_engine->money_prefix : '\0';
    return prefix != 0 ? prefix + number : number;
}

int plain_literal(const Value& value, std::string& literal) {
    if (value.type & DM_TYPE_NULL) {
        literal = dm_current_engine->null_word;
        return 0;
    }
    switch (value.type) {
        case DM_TYPE_CHAR:
        case DM_TYPE_YESNO: return quoted_text(value.text, literal);
        case DM_TYPE_DATE: return dm_date_literal(value.format, value.text, literal);
        default: literal = number_text(value); return 0;
    }
}

int make_literal(const Value& value, bool comparison, std::string& literal) {
    if (const int error = plain_literal(value, literal)) return error;
    const Engine& engine = *dm_current_engine;
    if (comparison) literal = literal == engine.null_word ? engine.is_null_text : engine.equals_text + literal;
    return 0;
}

bool is_all_null(reference_rec reference) {
    if (!val_null_text(reference)) return false;
    if (!reference.whole || reference.is_word_wrapped()) return val_is_null_ref(reference);

    const int stored = fld_stored_occurrences(*reference.field);
    for (int occurrence = 1; occurrence <= stored; ++occurrence) {
        if (ref_seek_occurrence(reference, occurrence) && !val_is_null_ref(reference)) return false;
    }
    return true;
}

Value value_of(const reference_rec& reference, std::string_view text) {
    if (is_all_null(reference)) return {text, DM_TYPE_NULL};
    const FieldType type = fld_ftype_ref(reference);
    return {text, type.code, type.format};
}

Value value_of(const dm_expansion_rec& expansion, int type, const char* format) {
    const std::string_view text = text_view(expansion.value);
    const auto* reference = static_cast<const reference_rec*>(expansion.reference);
    if (reference && type == 0) return value_of(*reference, text);
    const char* own_format = reference && type != DM_TYPE_DATE ? fld_amount_format(*reference) : nullptr;
    return {text, type, text_view(own_format ? own_format : format)};
}

int hand_over(std::string_view literal, dm_expansion_rec& expansion) {
    expansion.text = allocate_text(literal);
    expansion.length = static_cast<int>(literal.size());
    expansion.allocated = expansion.text != nullptr;
    return expansion.text ? 0 : SM_MALLOC;
}

bool can_expand(int type, std::string_view format) {
    if (type == DM_TYPE_DATE) return !format.empty();
    return (type >= DM_TYPE_CHAR && type <= DM_TYPE_DOUBLE) || type == DM_TYPE_MONEY || type == DM_TYPE_YESNO;
}

}  // namespace

std::string dm_bare_number(std::string_view text, std::string_view amount_format) {
    std::string number = val_strip_amount(text, amount_format);
    std::ranges::replace(number, val_decimal_char(), '.');
    return number;
}

int dm_expand_reference(SqlValueExpansion& expansion) {
    return make_literal(value_of(expansion.reference, expansion.value), expansion.comparison, expansion.literal);
}

int dm_expand_value(dm_expansion_rec* expansion, int type, const char* format) {
    if (!expansion || !dm_current_engine) return DM_BAD_ARGS;
    std::string literal;
    const int error = make_literal(value_of(*expansion, type, format), expansion->comparison != 0, literal);
    return error != 0 ? error : hand_over(literal, *expansion);
}

int dm_number_text(dm_expansion_rec* expansion, const char* format) {
    if (!expansion || !dm_current_engine) return DM_BAD_ARGS;
    return hand_over(number_text(value_of(*expansion, DM_TYPE_DOUBLE, format)), *expansion);
}

}  // namespace kov

using namespace kov;

int dm_expand(const char* engine, const char* value, int type, char* buffer, int* length, const char* format) try {
    Engine* named = dm_engine_find(text_view(engine));
    if (!named) return DM_EXPAND_NO_ENGINE;
    if (!buffer || !length || *length < 1 || !can_expand(type, text_view(format))) return DM_EXPAND_BAD_ARGUMENT;

    const ScopedValue current(dm_current_engine, named);
    std::string literal;
    if (plain_literal({text_view(value), type, text_view(format)}, literal) != 0) return DM_EXPAND_FAILED;
    copy_text({buffer, static_cast<std::size_t>(*length)}, literal);
    *length = static_cast<int>(literal.size());
    return DM_EXPANDED;
}
KOV_BOUNDARY(SM_MALLOC)
