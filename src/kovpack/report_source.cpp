#include "kovpack/report_source.h"

#include <algorithm>

#include <kov/report.h>

#include "kovpack/property_settings.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "rw/properties/report_properties.h"
#include "rw/startup.h"
#include "rw/structure/stream.h"

namespace kov::pack {
namespace {

// A report widget's settings have no names in KPL; a source names them so. "value_source" is the chart's property,
// which a field on a report screen takes as its value source.
constexpr PropName widget_setting_names[] = {
    {"report_placement", PR_RW_PLACEMENT},  {"report_value", PR_RW_VALUE},
    {"initialize_in", PR_RW_INITIALIZE_IN}, {"update_in", PR_RW_UPDATE_IN},
    {"report_context", PR_RW_CONTEXT},      {"group_local_header_only", PR_RW_GROUP_LOCAL_HEADER_ONLY},
};

struct SourceWord {
    std::string_view word;
    SourceKind kind;
};
constexpr SourceWord source_words[] = {{"sql", SourceKind::sql},
                                       {"cursor", SourceKind::cursor},
                                       {"receive", SourceKind::receive},
                                       {"tm", SourceKind::tm},
                                       {"function", SourceKind::function}};

struct ActionWord {
    std::string_view word;
    Action action;
};
constexpr ActionWord action_words[] = {{"area", Action::print_area},
                                       {"subreport", Action::subreport},
                                       {"kpl_call", Action::kpl_call},
                                       {"call", Action::function_call},
                                       {"end_page", Action::end_page}};

// The texts a node keeps in its item list as any document object does.
constexpr std::pair<int, ItemCode> node_items[] = {{PR_COMMENTS, ItemCode::comments},
                                                   {PR_XML_TAG, ItemCode::xml_tag},
                                                   {PR_XML_ATTRIBUTES, ItemCode::xml_attributes},
                                                   {PR_XML_PREFIX, ItemCode::xml_prefix},
                                                   {PR_XML_POSTFIX, ItemCode::xml_postfix}};

void set_property(rw_node_rec& node, const Value& value) {
    const int property = prop_lookup_name(value.key());
    for (const auto& [id, code] : node_items) {
        if (id != property) continue;
        if (!scr_item_set_text(node.items, code, value.text())) value.fail("is too long");
        return;
    }
    const PropRow* row = property > 0 ? prop_registered_row(property, ObjectKind::report_node) : nullptr;
    if (!row) value.fail(format_text("\"%s\" is no property of a report node", value.key()));
    PropValue stored;
    if (row->type == PropType::text) {
        stored = PropValue(value.c_text());
    } else {
        stored = PropValue(constant_value(value));
        stored.type = row->type;
    }
    if (rw_node_property_set(node, property, stored) != 0) {
        value.fail(format_text("\"%s\" does not apply to this report node", value.key()));
    }
}

void set_properties(rw_node_rec& node, const Value& table, std::initializer_list<std::string_view> other_keys) {
    for (const Value& member : table.members()) {
        if (std::ranges::find(other_keys, member.key()) != other_keys.end()) continue;
        set_property(node, member);
    }
}

std::unique_ptr<rw_node_rec> make_node(NodeType type, const Value* name) {
    std::unique_ptr<rw_node_rec> node = rw_node_new(type);
    if (name) rw_node_set_name(*node, name->c_text());
    return node;
}

void append(std::unique_ptr<rw_node_rec>& chain, std::unique_ptr<rw_node_rec> node) {
    std::unique_ptr<rw_node_rec>* end = &chain;
    while (*end) end = &(*end)->next;
    *end = std::move(node);
}

std::unique_ptr<rw_node_rec> print_list(const Value* list) {
    std::unique_ptr<rw_node_rec> chain;
    if (!list) return chain;
    for (const Value& entry : list->elements()) {
        std::unique_ptr<rw_node_rec> print = make_node(NodeType::print, entry.find("name"));
        const ActionWord* action = nullptr;
        for (const ActionWord& word : action_words) {
            if (entry.find(word.word)) {
                if (action) entry.fail("a print entry does one thing");
                action = &word;
            }
        }
        if (!action) entry.fail("a print entry needs area, subreport, kpl_call, call or end_page");
        rw_node_set_int(print.get(), rw_attr_of::action, static_cast<int32_t>(action->action));
        if (action->action != Action::end_page) {
            PropValue text(entry.require(action->word).c_text());
            rw_node_property_set(*print, PR_RW_ACTION_STRING, text);
        }
        set_properties(*print, entry, {"name", "area", "subreport", "kpl_call", "call", "end_page"});
        append(chain, std::move(print));
    }
    return chain;
}

std::unique_ptr<rw_node_rec> make_group(const Value& table) {
    std::unique_ptr<rw_node_rec> group = make_node(NodeType::group, table.find("name"));
    group->header = print_list(table.find("header"));
    group->footer = print_list(table.find("footer"));
    set_properties(*group, table, {"name", "header", "footer"});
    return group;
}

std::unique_ptr<rw_node_rec> make_detail(const Value& table) {
    std::unique_ptr<rw_node_rec> detail = make_node(NodeType::detail, table.find("name"));
    const Value* instance = table.find("instance");
    const bool once = instance && instance->boolean();
    rw_node_set_int(detail.get(), rw_attr_of::detail_kind,
                    static_cast<int32_t>(once ? DetailKind::instance : DetailKind::detail));
    SourceKind kind = SourceKind::sql;
    if (const Value* source = table.find("source")) {
        const SourceWord* word = std::ranges::find(source_words, source->text(), &SourceWord::word);
        if (word == std::end(source_words)) source->fail(format_text("unknown source \"%s\"", source->text()));
        kind = word->kind;
    }
    if (!once) rw_node_set_int(detail.get(), rw_attr_of::source, static_cast<int32_t>(kind));
    if (const Value* query = table.find("query"))
        rw_node_set_text(detail.get(), rw_attr_of::query, query->c_text().c_str());
    detail->prints = print_list(table.find("print"));
    if (const Value* groups = table.find("group")) {
        for (const Value& group : groups->elements()) append(detail->groups, make_group(group));
    }
    set_properties(*detail, table, {"name", "instance", "source", "query", "print", "group"});
    return detail;
}

std::unique_ptr<rw_node_rec> make_report(const Value& table) {
    std::unique_ptr<rw_node_rec> report = make_node(NodeType::report, table.find("name"));
    if (const Value* parameters = table.find("parameters")) {
        for (const Value& name : parameters->elements())
            append(report->parameters, make_node(NodeType::parameter, &name));
    }
    if (const Value* formats = table.find("format")) {
        for (const Value& table_of : formats->elements()) {
            std::unique_ptr<rw_node_rec> format = make_node(NodeType::format, table_of.find("name"));
            format->page_header = print_list(table_of.find("page_header"));
            format->page_footer = print_list(table_of.find("page_footer"));
            if (const Value* details = table_of.find("detail")) {
                for (const Value& detail : details->elements()) append(format->details, make_detail(detail));
            }
            set_properties(*format, table_of, {"name", "page_header", "page_footer", "detail"});
            append(report->formats, std::move(format));
        }
    }
    set_properties(*report, table, {"name", "parameters", "format"});
    return report;
}

}  // namespace

void report_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    rw_properties_install();
    prop_register_tables(widget_setting_names, {}, PR_RW + 1);
    rw_event_hook = rw_handle_event;
}

void build_report(screen_rec& screen, const Value& source) {
    if (const Value* width = source.find("grid_width"))
        scr_item_set_text(screen.items, static_cast<ItemCode>(9), width->c_text());
    if (const Value* height = source.find("grid_height"))
        scr_item_set_text(screen.items, static_cast<ItemCode>(10), height->c_text());
    const Value* reports = source.find("report");
    if (!reports) return;
    std::unique_ptr<rw_node_rec> chain;
    for (const Value& table : reports->elements()) append(chain, make_report(table));
    rw_structure_attr& attr = attr_get_or_add<rw_structure_attr>(screen);
    if (const Value* includes = source.find("include")) {
        for (const Value& name : includes->elements()) append(attr.inclusions, make_node(NodeType::parameter, &name));
    }
    rw_structure_store(screen, std::move(chain));
}

}  // namespace kov::pack
