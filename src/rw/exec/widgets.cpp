#include <algorithm>

#include <kov/fields.h>
#include <kov/properties.h>

#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "rw/exec/exec.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"

namespace kov {
namespace {

rw_node_rec* node_named(rw_node_rec* root, std::string_view name) {
    rw_node_rec* found = nullptr;
    rw_node_walk(root, [&](rw_node_rec& node) {
        if (node.name != name) return 0;
        found = &node;
        return 1;
    });
    return found;
}

bool list_shows(const rw_report_screen_rec& screen, const rw_node_rec* list, int32_t field_number) {
    return rw_printed_items_visit(screen, list,
                                  [&](const rw_layout_item& item) { return item.field_number() == field_number; });
}

// The node whose footer prints the widget: a Group, a Format or a Detail.
rw_node_rec* printing_node(const rw_report_screen_rec& screen, int32_t field_number) {
    rw_node_rec* found = nullptr;
    rw_node_walk(screen.root, [&](rw_node_rec& node) {
        const rw_node_rec* list = nullptr;
        if (node.is(NodeType::group)) list = node.footer.get();
        if (node.is(NodeType::format)) list = node.page_footer.get();
        if (node.is(NodeType::detail) && node.detail_kind() == DetailKind::detail) list = node.prints.get();
        if (!list || !list_shows(screen, list, field_number)) return 0;
        found = &node;
        return 1;
    });
    return found;
}

rw_node_rec* update_node_of(rw_node_rec* initialized, const rw_layout_item& item) {
    if (!initialized) return nullptr;
    switch (initialized->type) {
        case NodeType::format: return initialized->first_row_detail;
        case NodeType::detail: return initialized;
        case NodeType::group:
            if (item.settings.value == ReportValue::total || !initialized->next) return initialized->owner_detail;
            return initialized->next.get();
        default: return nullptr;
    }
}

void build_links(rw_report_screen_rec& screen) {
    if (screen.links_built) return;
    screen.links_built = true;
    std::vector<int32_t> seen;
    for (const rw_layout_item& item : screen.layout->items) {
        if (!item.field) continue;
        const ReportValue value = item.settings.value;
        if (value != ReportValue::history && value != ReportValue::total) continue;
        if (std::ranges::find(seen, item.field->number()) != seen.end()) continue;
        seen.push_back(item.field->number());
        rw_node_rec* initialized = item.settings.initialize_in.empty()
                                       ? printing_node(screen, item.field->number())
                                       : node_named(screen.root, item.settings.initialize_in);
        rw_node_rec* updated = item.settings.update_in.empty() ? update_node_of(initialized, item)
                                                               : node_named(screen.root, item.settings.update_in);
        if (initialized) screen.initialized[initialized].push_back(&item);
        if (updated) screen.updated[updated].push_back(&item);
    }
}

std::string number_format(const rw_layout_item& item, bool& own_format) {
    const ObjectId id = obj_id_of(*item.field);
    own_format = sm_prop_get_int(id, PR_DATA_FORMATTING) > 0;
    const int decimals = sm_prop_get_int(id, PR_C_TYPE) == 7 ? std::max(0, sm_prop_get_int(id, PR_PRECISION)) : 0;
    return format_text("%%.%d%s", decimals, "f");
}

int source_occurrences(const rw_layout_item& item) {
    const int count = sm_n_num_occurs(item.settings.value_source.c_str());
    const int maximum = sm_prop_get_int(obj_id_of(*item.field), PR_MAX_OCCURRENCES);
    return std::max(1, maximum > 0 ? std::min(count, maximum) : count);
}

}  // namespace

bool rw_printed_items_visit(const rw_report_screen_rec& screen, const rw_node_rec* prints,
                            const std::function<bool(const rw_layout_item&)>& visit) {
    const rw_layout& layout = *screen.layout;
    for (const rw_node_rec* print = prints; print; print = print->next.get()) {
        if (print->action() != Action::print_area) continue;
        const rw_area_rec* area = rw_area_find(screen, rw_node_text_view(print, rw_attr_of::action_string));
        if (!area) continue;
        for (const rw_area_line& line : area->lines) {
            if (!layout.line_has_items(line.line)) continue;
            for (int32_t index = layout.first[static_cast<size_t>(line.line)];
                 index <= layout.last[static_cast<size_t>(line.line)]; ++index) {
                if (visit(layout.items[static_cast<size_t>(index)])) return true;
            }
        }
    }
    return false;
}

void rw_widget_write_number(const rw_layout_item& item, int occurrence, double value) {
    bool own_format = false;
    const std::string format = number_format(item, own_format);
    sm_o_dtofield(item.field->number(), occurrence, value, own_format ? nullptr : format.c_str());
}

void rw_widgets_initialize(const rw_report_screen_rec& screen_const, const rw_node_rec& node) {
    auto& screen = const_cast<rw_report_screen_rec&>(screen_const);
    build_links(screen);
    const auto found = screen.initialized.find(&node);
    if (found == screen.initialized.end()) return;
    for (const rw_layout_item* item : found->second) {
        const std::string name(item->field->object_name());
        const int number = item->field->number();
        sm_n_clear_array(name.empty() ? nullptr : name.c_str());
        if (name.empty()) sm_o_putfield(number, 1, "");
        if (item->settings.value == ReportValue::history) {
            screen.history_next[number] = 1;
            continue;
        }
        const int occurrences = source_occurrences(*item);
        for (int occurrence = 1; occurrence <= occurrences; ++occurrence) rw_widget_write_number(*item, occurrence, 0);
    }
}

void rw_widgets_update(const rw_report_screen_rec& screen_const, const rw_node_rec& node) {
    auto& screen = const_cast<rw_report_screen_rec&>(screen_const);
    build_links(screen);
    const auto found = screen.updated.find(&node);
    if (found == screen.updated.end()) return;
    for (const rw_layout_item* item : found->second) {
        const int number = item->field->number();
        const char* source = item->settings.value_source.c_str();
        if (item->settings.value == ReportValue::history) {
            int32_t& next = screen.history_next[number];
            if (next < 1) next = 1;
            const char* text = sm_n_fptr(source);
            sm_o_putfield(number, next++, text ? text : "");
            continue;
        }
        const int occurrences = source_occurrences(*item);
        for (int occurrence = 1; occurrence <= occurrences; ++occurrence) {
            rw_widget_write_number(*item, occurrence,
                                   sm_o_dblval(number, occurrence) + sm_i_dblval(source, occurrence));
        }
    }
}

}  // namespace kov
