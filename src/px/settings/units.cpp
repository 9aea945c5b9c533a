#include "px/settings/units.h"

#include <charconv>
#include <cmath>

#include "px/forms/form.h"
#include "px/opcodes.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct UnitName {
    std::string_view name;
    Unit unit;
};

constexpr UnitName unit_names[] = {
    {"p", Unit::pixels}, {"c", Unit::characters}, {"g", Unit::grid}, {"in", Unit::inches}, {"mm", Unit::millimetres},
};

Unit default_unit = Unit::grid;

int within_range(double pixels) { return pixels > -1 && pixels <= max_pixels ? static_cast<int>(pixels) : max_pixels; }

}  // namespace

Measure px_parse_size(std::string_view text) {
    text = rt_skip_blanks(text);
    if (text.empty() || text.front() == '+' || text.front() == '-') return {};

    Measure measure{.unit = default_unit};
    const char* end =
        std::from_chars(text.data(), text.data() + text.size(), measure.value, std::chars_format::fixed).ptr;
    const std::string_view rest = rt_skip_blanks(text.substr(static_cast<std::size_t>(end - text.data())));
    if (measure.value == 0 && rest.starts_with(':')) return {};
    for (const UnitName& row : unit_names) {
        if (rest == row.name) measure.unit = row.unit;
    }
    return measure;
}

void px_set_default_unit(std::string_view name) {
    for (const UnitName& row : unit_names) {
        if (equals_caseless(name, row.name)) default_unit = row.unit;
    }
}

std::optional<int> px_size_to_pixels(px_form_rec& form, Measure measure, Axis axis, FontOwner font) {
    if (measure.unit == Unit::unset) return std::nullopt;
    if (measure.unit == Unit::pixels) return within_range(measure.value);
    if (measure.unit == Unit::grid || (measure.unit == Unit::characters && !font.array && !font.label)) {
        return within_range(std::floor(static_cast<double>(measure.value) * form.cell[axis] + 0.5));
    }
    UnitConversion request{&form, font.array, font.label, measure};
    if (px_send(PX_OP_UNITS_TO_PIXELS, static_cast<int>(axis), request) != px_ok) return std::nullopt;
    return within_range(request.pixels);
}

}  // namespace kov
