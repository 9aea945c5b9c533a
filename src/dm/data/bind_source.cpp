#include "dm/data/bind_source.h"

#include <algorithm>

#include "dm/data/binary_variables.h"
#include "dm/data/blobs.h"
#include "dm/data/names.h"
#include "dm/tokens.h"
#include "fields/field_info.h"
#include "fields/scanning.h"
#include "fields/text_edits.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view joiner = "##";
constexpr std::string_view before_image_opening = "@bi(";

bool take(std::string_view& cursor, std::string_view text) {
    cursor = rt_skip_blanks(cursor);
    if (!starts_with_caseless(cursor, text)) return false;
    cursor = rt_skip_blanks(cursor.substr(text.size()));
    return true;
}

int read_quoted(std::string_view& cursor, BindSource& source) {
    const auto text = ref_scan_quoted(cursor);
    source.text = text.value_or("");
    return text ? 0 : SM_QUOTE;
}

int read_number(std::string_view& cursor, BindSource& source) {
    source.text = cursor.substr(0, cursor.find_first_of(", \t#"));
    cursor.remove_prefix(source.text.size());
    source.type = source.text.find('.') == std::string::npos ? DM_TYPE_INT : DM_TYPE_DOUBLE;
    return source.text.find_first_not_of("0123456789+-.") == std::string::npos ? 0 : DM_BIND_VAR;
}

// A whole array gives the occurrences that hold something, with blanks between them.
std::string text_of(const reference_rec& reference) {
    if (!reference.whole || reference.is_word_wrapped()) return ref_get_whole_text(reference);
    std::string joined;
    for (const std::string& text : ref_get_all_texts(reference)) {
        if (!text.empty()) joined += joined.empty() ? text : ' ' + text;
    }
    return joined;
}

BindSource source_of(const reference_rec& reference, std::string text, bool is_null) {
    return {.kind = BindSource::Kind::reference,
            .type = fld_ftype_ref(reference).code | (is_null ? DM_TYPE_NULL : 0),
            .text = is_null ? std::string() : std::move(text),
            .reference = reference,
            .secret = reference.is_secret()};
}

// What follows "@bi(": "field)[occurrence]"
int read_before_image(std::string_view& cursor, BindSource& source) {
    const auto written = dm_scan_reference(cursor);
    const auto occurrence = written && take(cursor, ")") && take(cursor, "[") ? ref_scan_int(cursor) : std::nullopt;
    if (!occurrence || !take(cursor, "]")) return DM_BAD_ARGS;
    const auto field = ref_from_parse(*written);
    if (!field) return SM_NONAME;
    if (*occurrence == 0) return DM_BIND_VAR;

    const auto image = dm_before_image_hook ? dm_before_image_hook(*field, written->text, *occurrence) : std::nullopt;
    const std::string text = image.value_or("");
    const auto null_text = val_null_text(*field);
    source = source_of(*field, text, null_text && (trim(text).empty() || trim(text) == trim(*null_text)));
    return 0;
}

int read_reference(std::string_view& cursor, BindSource& source) {
    const auto written = dm_scan_reference(cursor);
    if (!written || written->has_substring()) return SM_NONAME;

    const bool is_binary = dm_binary_find(written->name) != nullptr;
    if (is_binary || dm_blob_find(written->name)) {
        source = {.kind = is_binary ? BindSource::Kind::binary : BindSource::Kind::blob,
                  .text = written->name,
                  .occurrence = written->occurrence()};
        return 0;
    }
    const auto reference = ref_from_parse(*written);
    if (!reference) return SM_NONAME;
    source = source_of(*reference, text_of(*reference), val_is_null_ref(*reference));
    return 0;
}

int read_part(std::string_view& cursor, BindSource& source) {
    if (take(cursor, before_image_opening)) return read_before_image(cursor, source);
    const char first = cursor.empty() ? '\0' : cursor.front();
    if (ref_is_quote(first)) return read_quoted(cursor, source);
    return is_digit(first) || first == '+' || first == '-' ? read_number(cursor, source)
                                                           : read_reference(cursor, source);
}

bool has_text(const BindSource& source) {
    return source.kind == BindSource::Kind::literal || source.kind == BindSource::Kind::reference;
}

}  // namespace

int dm_read_bind_source(std::string_view& cursor, BindSource& source) {
    if (const int error = read_part(cursor, source)) return error;
    while (take(cursor, joiner)) {
        BindSource part;
        if (const int error = read_part(cursor, part)) return error;
        if (!has_text(source) || !has_text(part)) return SM_MISMATCH;
        source = {.text = source.text + part.text, .secret = source.secret || part.secret};
    }
    return 0;
}

}  // namespace kov
