#include "dm/data/binding.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "dm/cursor.h"
#include "dm/data/bind_source.h"
#include "dm/driver_calls.h"
#include "dm/tokens.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

// The "name =" before a value, if it has one.
std::optional<std::string_view> read_marker_name(std::string_view& cursor) {
    std::string_view rest = rt_skip_blanks(cursor);
    const auto name = ref_scan_field_designator(rest);
    if (!name || !dm_token_char(rest, '=')) return std::nullopt;
    cursor = rest;
    return name;
}

// A value names its marker as the statement wrote it, also when the driver knows the marker by a shorter name: the
// first parameter of either name. The names are looked up, not compared with each, for statements of many markers, and
// taken again where the statement has been declared anew since: a subscript of a value may have called the
// application, which may have done so.
class ParameterNames {
public:
    explicit ParameterNames(const Cursor& cursor) : cursor_(cursor) {}

    std::size_t index_of(std::string_view name) {
        if (taken_of_ != cursor_.statements_dropped || first_.empty()) take_names();
        const auto found = first_.find(std::string(name));
        return found != first_.end() ? found->second : cursor_.parameters.size();
    }

private:
    void take_names() {
        taken_of_ = cursor_.statements_dropped;
        first_.clear();
        first_.reserve(2 * cursor_.parameters.size());
        for (std::size_t index = 0; index < cursor_.parameters.size(); ++index) {
            const Parameter& parameter = *cursor_.parameters[index];
            first_.emplace(parameter.own_written_name, index);
            first_.emplace(parameter.own_name, index);
        }
    }

    const Cursor& cursor_;
    std::uint64_t taken_of_ = 0;
    std::unordered_map<std::string, std::size_t> first_;
};

// The value at `values` to the parameter of its name, or else at its place in the list.
int give_value(Cursor& cursor, ParameterNames& names, std::optional<std::string_view> name, std::size_t place,
               std::string_view& values) {
    const auto index = [&] { return name ? names.index_of(*name) : place; };
    const auto open = [&](std::size_t at) { return at < cursor.parameters.size() && !cursor.parameters[at]->given; };
    const std::uint64_t statement = cursor.statements_dropped;
    std::size_t at = index();
    if (!open(at)) return DM_BIND_VAR;
    BindSource source;
    if (const int error = dm_read_bind_source(values, source)) return error;

    // A subscript may have called the application, which may have closed the cursor or declared its statement anew.
    if (dm_cursor_gone(cursor)) return DM_NO_CURSOR;
    if (cursor.statements_dropped != statement) at = index();
    if (!open(at)) return DM_BIND_VAR;
    Parameter& parameter = *cursor.parameters[at];
    parameter.given = true;
    return dm_take_value(parameter, static_cast<int>(at) + 1, source);
}

int give_values(Cursor& cursor, std::string_view values) {
    std::optional<bool> by_name;
    std::size_t count = 0;
    ParameterNames names(cursor);
    do {
        const auto name = read_marker_name(values);
        if (by_name.value_or(name.has_value()) != name.has_value()) return DM_BIND_VAR;
        by_name = name.has_value();
        if (const int error = give_value(cursor, names, name, count, values)) return error;
        ++count;
    } while (dm_token_char(values, ','));

    if (!trim(values).empty()) return DM_BAD_ARGS;
    if (count != cursor.parameters.size()) return DM_BIND_COUNT;
    // A value given before the statement was declared anew went to a marker that is gone.
    const auto given = [](const auto& parameter) { return parameter->given; };
    return std::ranges::all_of(cursor.parameters, given) ? 0 : DM_BIND_VAR;
}

int bind_parameters(Cursor& cursor) {
    int number = 0;
    for (const auto& parameter : cursor.parameters) {
        dm_parameters().index = ++number;
        const int error = dm_call_driver_on(DM_OP_BIND_PARAMETER, static_cast<dm_bind_rec*>(parameter.get()));
        if (error != 0) return error;
    }
    return 0;
}

}  // namespace

Parameter::Parameter(std::string_view driver_name, std::string_view name_as_written, int offset, int direction_flag)
    : dm_bind_rec{}, own_name(driver_name), own_written_name(name_as_written), direction(direction_flag) {
    name = own_name.c_str();
    written_name = own_written_name.c_str();
    marker_offset = offset;
    type = DM_TYPE_CHAR | direction;
}

int Parameter::set_value(std::string_view bytes, int room) {
    drop_value();
    buffer_size_ = std::max(bytes.size(), static_cast<std::size_t>(std::max(room, 0))) + 1;
    value = buffer_ = mem_alloc_zeroed(buffer_size_);
    if (!value) return SM_MALLOC;
    owns_value = true;
    bytes.copy(static_cast<char*>(value), bytes.size());
    return 0;
}

// A driver may have put a value of its own in the place of ours.
void Parameter::drop_value() {
    if (owns_value && value && value == buffer_ && secret)
        std::fill_n(static_cast<volatile char*>(value), buffer_size_, '\0');
    if (owns_value) mem_free(value);
    value = buffer_ = nullptr;
    owns_value = false;
}

void Parameter::release() {
    drop_value();
    type = DM_TYPE_CHAR | direction;
    length = 0;
    element_count = 0;
    given = false;
}

int dm_bind_values(Cursor& cursor, std::string_view values) {
    if (trim(values).empty())
        return cursor.parameters.empty() || cursor.has(DM_CURSOR_MORE_RESULTS) ? 0 : DM_BIND_COUNT;
    int error = give_values(cursor, values);
    if (error == 0) error = bind_parameters(cursor);
    if (error != 0) dm_bind_release(cursor);
    return error;
}

void dm_bind_release(Cursor& cursor) {
    for (const auto& parameter : cursor.parameters) parameter->release();
}

}  // namespace kov
