#include "widgets/chart/properties/property_handlers.h"

#include <algorithm>

#include <kov/chart.h>

#include "fields/constants.h"
#include "objects/box.h"
#include "objects/chart_hook.h"
#include "objects/presentation.h"
#include "objects/properties.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/properties/install.h"
#include "widgets/chart/properties/chart_props.h"
#include "widgets/chart/properties/sources.h"

namespace kov {
namespace {

using Tag = ChartTag;

constexpr int id_less_tag = PR_X_VALUE_SOURCE - static_cast<int>(Tag::x_value_source);
constexpr int first_axis_ids[chart_axis_count] = {PR_X_AXIS_MINIMUM, PR_Y1_AXIS_MINIMUM, PR_Y2_AXIS_MINIMUM};
constexpr const char* invalid_entry = "Invalid entry";

// What a request names.
struct Target {
    box_rec* box = nullptr;
    chart_props_rec* props = nullptr;
    const ChartDescriptor* descriptor = nullptr;
    int index = 0;
};

bool series_property_applies(const chart_props_rec& props, const ChartDescriptor& descriptor, int series) {
    if (props.type() == ChartType::pie) return descriptor.tag == Tag::value_source;
    const bool is_extra_bar = props.type() == ChartType::high_low && series >= chart_price_series;
    if (!descriptor.applies_to.has(is_extra_bar ? ChartType::bar : props.type())) return false;

    const int style = props.choice(props.type() == ChartType::xy ? Tag::xy_style : Tag::bar_style, series).value;
    if (descriptor.tag == Tag::point_marker) return style != PV_BAR;
    if (descriptor.tag != Tag::line_style && descriptor.tag != Tag::line_width) return true;
    return style == PV_LINE || style == PV_TREND || style == PV_CURVE;
}

bool applies(const chart_props_rec& props, const ChartDescriptor& descriptor) {
    if (!descriptor.applies_to.has(props.type())) return false;
    const int placement = props.choice(Tag::legend_placement).value;
    switch (descriptor.tag) {
        case Tag::seg_label_location: return !props.text(Tag::seg_label_source).empty();
        case Tag::title_text_size: return !props.text(Tag::title).empty();
        case Tag::subtitle_text_size: return !props.text(Tag::subtitle).empty();
        case Tag::horiz_rotation:
        case Tag::vert_rotation:
        case Tag::depth: return props.choice(Tag::chart_3d).value == PV_YES;
        case Tag::legend_x_position:
        case Tag::legend_y_position:
        case Tag::legend_x_anchor:
        case Tag::legend_y_anchor: return placement == PV_POSITION;
        case Tag::legend_in_data_space:
        case Tag::legend_x_location:
        case Tag::legend_y_location: return placement == PV_LOCATION;
        case Tag::legend_title:
        case Tag::legend_border_width:
        case Tag::legend_text_size: return placement != PV_NONE;
        default: return true;
    }
}

int check_series(const Target& target) {
    const chart_props_rec& props = *target.props;
    const int most = props.type() == ChartType::pie ? 1 : chart_max_data_sets;
    const int limit = std::min(props.series_count() + (target.descriptor->tag == Tag::value_source), most);
    if (target.index < 0 || target.index >= limit) return PR_E_INDEX;
    return series_property_applies(props, *target.descriptor, target.index) ? 0 : PR_E_NO_HANDLER;
}

// A row's argument is its tag and, for an axis, which one.
int find_target(const prop_request_rec& request, Target& target) {
    target.box = object_cast<box_rec>(request.object);
    target.props = attr_find<chart_props_rec>(*target.box);
    if (!target.props) return request.property == PR_TITLE ? PR_E_NO_HANDLER : PR_E_NOT_APPLICABLE;

    target.descriptor = chart_descriptor(static_cast<Tag>(request.row->argument % chart_tag_limit));
    if (target.descriptor->shape == ChartShape::per_series) {
        target.index = request.index - 1;
        return check_series(target);
    }
    target.index = static_cast<int>(request.row->argument / chart_tag_limit);
    if (request.index > 1) return PR_E_INDEX;
    return applies(*target.props, *target.descriptor) ? 0 : PR_E_NO_HANDLER;
}

int get(prop_request_rec& request) {
    Target target;
    if (const int error = find_target(request, target)) return error;
    if (target.descriptor->is_coded()) {
        request.value.integer = target.props->choice(target.descriptor->tag, target.index).value;
    } else {
        request.value.text = target.props->text(target.descriptor->tag, target.index);
    }
    return 0;
}

template <typename Element>
void erase_at(std::vector<Element>& elements, int index) {
    if (index < std::ssize(elements)) elements.erase(elements.begin() + index);
}

// The other properties of the series come and go with its source.
void series_appears_or_goes(chart_props_rec& props, int series, bool appears) {
    for (const ChartDescriptor& descriptor : chart_descriptors()) {
        if (descriptor.shape != ChartShape::per_series) continue;
        chart_props_rec::Stored& stored = props.stored(descriptor.tag);
        if (props.type() == ChartType::pie && descriptor.tag != Tag::value_source) {
            stored = {};
        } else if (!appears) {
            erase_at(stored.texts, series);
            erase_at(stored.codes, series);
        } else if (descriptor.is_coded()) {
            props.set_code(descriptor.tag, series, descriptor.default_code(series));
        } else {
            props.set_text(descriptor.tag, series, std::string(descriptor.default_text));
        }
    }
}

int set_text(const Target& target, const std::string& text) {
    const Tag tag = target.descriptor->tag;
    if (chart_text_problem(*target.box->owner, tag, text)) return PR_E_VALUE;

    if (tag == Tag::value_source && text.empty() != target.props->text(tag, target.index).empty()) {
        series_appears_or_goes(*target.props, target.index, !text.empty());
        if (text.empty()) return 0;
    }
    target.props->set_text(tag, target.index, text);
    return 0;
}

int set_code(const Target& target, int value) {
    const ChartChoice* choice = target.descriptor->choice_with_value(value);
    if (!choice) choice = target.descriptor->choice_with_code(value);
    if (!choice || !choice->settable) return PR_E_VALUE;
    target.props->set_code(target.descriptor->tag, target.index, choice->code);
    return 0;
}

int set(prop_request_rec& request) {
    Target target;
    if (const int error = find_target(request, target)) return error;
    const int result =
        target.descriptor->is_coded() ? set_code(target, request.value.integer) : set_text(target, request.value.text);
    if (result == 0) send_notice(PX_EV_OBJECT_SETTING, static_cast<int>(PxSetting::grid_layout), target.box);
    return result;
}

std::vector<PropRow> make_rows() {
    std::vector<PropRow> rows;
    for (const ChartDescriptor& descriptor : chart_descriptors()) {
        const int tag = static_cast<int>(descriptor.tag);
        PropRow row{descriptor.tag == Tag::title ? PR_TITLE : id_less_tag + tag,
                    descriptor.is_coded() ? PropType::integer : PropType::text, get, set, tag};
        row.flags.set(PropFlag::multi_valued, descriptor.shape == ChartShape::per_series);
        rows.push_back(row);
        for (int axis = 1; axis < chart_axis_count && descriptor.shape == ChartShape::per_axis; ++axis) {
            rows.push_back(row);
            rows.back().property += first_axis_ids[axis] - first_axis_ids[0];
            rows.back().argument += axis * chart_tag_limit;
        }
    }
    return rows;
}

constexpr SymbolicConstant constants[] = {
#define KOV_PROPERTY(name, id) {#name, name},
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/chart.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

constexpr ChartOperations operations{
    .load = [](box_rec& chart,
               std::string_view stored) { attr_get_or_add<chart_props_rec>(chart) = chart_props_load(stored); },
    .save = [](const box_rec& chart) -> std::optional<std::string> {
        const auto* const props = attr_find<chart_props_rec>(chart);
        return props ? chart_props_save(*props) : std::string();
    },
    .copy =
        [](const box_rec& source, box_rec& target) {
            const auto* const props = attr_find<chart_props_rec>(source);
            attr_get_or_add<chart_props_rec>(target) = props ? *props : chart_props_rec();
        },
    .free = [](box_rec& chart) { attr_remove<chart_props_rec>(chart); },
};

std::optional<std::string> source_problem(screen_rec& screen, std::string_view source) {
    if (!chart_source_is_literal(source)) {
        return chart_source_exists(screen, source) ? std::nullopt : std::optional<std::string>(invalid_entry);
    }
    if (!source.starts_with("=|") && source.find('|') != source.npos) return "Invalid char '|'";
    return std::nullopt;
}

std::optional<std::string> number_problem(const ChartTextRule& rule, const std::string& text) {
    using enum ChartTextRule::Kind;
    PropValue value{text};
    if (rule.kind == whole_number ? !parse_integer(text) : trim(text).empty()) return invalid_entry;
    if (!value.convert_to(PropType::real)) return invalid_entry;

    if (rule.kind == positive_number && value.real <= 0) return format_text("Entry must be %s %g", ">", 0.0);
    const bool has_range = rule.kind == whole_number || rule.kind == number_in_range;
    if (has_range && (value.real < rule.lowest || value.real > rule.highest)) {
        return format_text("Entry must be between %d and %d", rule.lowest, rule.highest);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> chart_text_problem(screen_rec& screen, ChartTag tag, const std::string& text) {
    if (text.empty()) return tag == Tag::pie_diameter ? std::optional(msg_format(SM_RENTRY)) : std::nullopt;
    const ChartTextRule& rule = chart_descriptor(tag)->rule;
    if (rule.kind == ChartTextRule::Kind::any) return std::nullopt;
    return rule.kind == ChartTextRule::Kind::source ? source_problem(screen, text) : number_problem(rule, text);
}

void chart_props_install() {
    // A chart's title must be asked for before that of a box, and the latest rows are asked first.
    properties_install();
    std::vector<PropRow>& rows = immortal<std::vector<PropRow>, chart_props_rec>();
    if (!rows.empty()) return;
    rows = make_rows();

    const prop_spec_rec spec{ObjectKind::box, rows};
    prop_register_tables({}, {&spec, 1});
    register_property_names(constants);
    chart_props_hook = &operations;
}

}  // namespace kov
