// Gives a parameter its type, its length and its bytes.
#include <algorithm>

#include <kov/dm_data.h>

#include "dm/data/binary_variables.h"
#include "dm/data/bind_source.h"
#include "dm/data/blobs.h"
#include "dm/data/dates.h"
#include "dm/data/hex.h"
#include "dm/data/literals.h"
#include "dm/data/targets.h"
#include "dm/driver_calls.h"
#include "dm/engine.h"
#include "fields/field_info.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

bool converts_empty = false;

int size_of(std::string_view bytes) { return static_cast<int>(bytes.size()); }
bool is_numeric(int kind) { return (kind >= DM_TYPE_INT && kind <= DM_TYPE_PACKED) || kind == DM_TYPE_BYTE; }

// The driver may change the length.
int propose_length(Parameter& parameter, int length) {
    parameter.length = length;
    return dm_call_driver_on(DM_OP_PARAMETER_LENGTH, static_cast<dm_bind_rec*>(&parameter));
}

int take_literal(Parameter& parameter, const BindSource& source) {
    parameter.type = source.type;
    if (const int error = parameter.set_value(source.text)) return error;
    if (const int error = propose_length(parameter, size_of(source.text) + 1)) return error;
    return parameter.set_value(source.text, parameter.length);
}

// `room` is what the target can take back.
int take_bytes(Parameter& parameter, std::optional<std::string_view> bytes, int room) {
    parameter.type = DM_TYPE_BINARY | parameter.direction | (bytes ? 0 : DM_TYPE_NULL);
    if (!bytes && parameter.direction == 0) return parameter.set_value({});

    const int length = bytes && parameter.direction != DM_TYPE_OUTPUT ? size_of(*bytes) : room;
    if (const int error = propose_length(parameter, length)) return error;
    const int prefix = dm_current_engine->binary_prefix_length;
    const std::string prefixed = std::string(static_cast<std::size_t>(prefix), '\0').append(bytes.value_or(""));
    const int needed = std::max(parameter.length, parameter.direction != 0 ? room : 0);
    if (const int error = parameter.set_value(prefixed, prefix + needed)) return error;
    if (!bytes) return 0;

    dm_parameters().value = parameter.length;
    const int error = dm_call_driver_on(DM_OP_BINARY_TO_NATIVE, parameter.value);
    parameter.length = dm_parameters().value;
    return error;
}

int take_binary_variable(Parameter& parameter, const BindSource& source) {
    BinaryVariable* variable = dm_binary_find(source.text);
    if (!variable) return DM_BIND_VAR;
    const auto* occurrence = variable->find(source.occurrence);
    return take_bytes(parameter, occurrence ? std::optional(occurrence->bytes()) : std::nullopt, variable->length());
}

int take_hex(Parameter& parameter, const BindSource& source) {
    const int room = source.reference.length / 2;
    if (source.type & DM_TYPE_NULL) return take_bytes(parameter, std::nullopt, room);
    const auto bytes = dm_hex_to_bytes(source.text);
    return bytes ? take_bytes(parameter, *bytes, room) : DM_BIND_VAR;
}

int take_blob(Parameter& parameter, const BindSource& source) {
    Blob* blob = dm_blob_find(source.text);
    if (!blob || !dm_blob_make_current(*blob, source.occurrence)) return DM_BIND_VAR;
    parameter.type = DM_TYPE_BLOB | parameter.direction;
    return dm_call_driver_on(DM_OP_BIND_BLOB, static_cast<dm_bind_rec*>(&parameter));
}

// Lets the driver settle the length, and answers in `room` the size of a buffer that can take what comes back.
int size_output(Parameter& parameter, const reference_rec& target, int& room) {
    const int each = target.length + 1;
    const int count = target.whole ? std::clamp(ref_max_occurrences(target), 1, dm_longest_text / each) : 1;
    if (const int error = propose_length(parameter, count * each)) return error;

    room = std::max(count * each, parameter.length);
    if (parameter.length == 0) return 0;
    if (parameter.type & DM_TYPE_ARRAY) parameter.element_count = count;
    parameter.length = target.is_word_wrapped() ? count * target.length : target.length;
    return 0;
}

int size_input(Parameter& parameter, const BindSource& source, int& room) {
    const int error = propose_length(parameter, std::max(source.reference.length, size_of(source.text)) + 1);
    room = std::exchange(parameter.length, size_of(source.text) + 1);
    return error;
}

// Dates and numbers lose the form in which the field shows them.
int convert(const BindSource& source, std::string& value) {
    if (source.type == DM_TYPE_DATE) return dm_date_to_native(fld_date_format(source.reference), source.text, value);
    value = dm_bare_number(source.text, text_view(fld_amount_format(source.reference)));
    if (value.empty() && converts_empty && is_numeric(source.type)) value = "0";
    return 0;
}

// A date field that holds no date gives none, as one with a null edit gives its null value: there is no date to read
// in an empty text, and a row fetched without one could otherwise never be written again. An engine that takes an
// empty date for one whose parts are all absent is given that.
bool is_empty_date(const BindSource& source) {
    if (source.type != DM_TYPE_DATE || !trim(source.text).empty()) return false;
    return !(source.text.empty() && dm_current_engine->has(DM_ENGINE_EMPTY_DATE_IS_ABSENT));
}

int take_reference(Parameter& parameter, const BindSource& source) {
    if ((source.type & DM_TYPE_MASK) == DM_TYPE_HEX) return take_hex(parameter, source);
    const bool is_null =
        (source.type & DM_TYPE_NULL) != 0 || (parameter.direction != DM_TYPE_OUTPUT && is_empty_date(source));
    parameter.type = source.type | parameter.direction | (is_null ? DM_TYPE_NULL : 0);
    if (is_null && parameter.direction == 0) return parameter.set_value({});

    int room = 0;
    const int error =
        parameter.direction != 0 ? size_output(parameter, source.reference, room) : size_input(parameter, source, room);
    if (error != 0) return error;
    if (is_null || parameter.direction == DM_TYPE_OUTPUT) return parameter.set_value({}, room);
    if (source.type == DM_TYPE_CHAR || source.type == DM_TYPE_YESNO) return parameter.set_value(source.text, room);

    std::string converted;
    if (const int failure = convert(source, converted)) return failure;
    parameter.length = size_of(converted);
    return parameter.set_value(converted, room);
}

}  // namespace

int dm_take_value(Parameter& parameter, int number, const BindSource& source) {
    dm_parameters().index = number;
    parameter.secret = source.secret;
    switch (source.kind) {
        case BindSource::Kind::literal: return take_literal(parameter, source);
        case BindSource::Kind::binary: return take_binary_variable(parameter, source);
        case BindSource::Kind::blob: return take_blob(parameter, source);
        default: return take_reference(parameter, source);
    }
}

bool dm_converts_empty_numbers() { return converts_empty; }

}  // namespace kov

int dm_convert_empty(int on) try { return std::exchange(kov::converts_empty, on != 0); }
KOV_BOUNDARY(SM_MALLOC)
