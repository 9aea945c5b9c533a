#include "rw/structure/node.h"

#include <array>

#include "objects/ids.h"
#include "objects/screen.h"
#include "rw/engine/handles.h"
#include "rw/output/output_item.h"
#include "rw/output/page_spec.h"

namespace kov {
namespace {

struct AttributeCounts {
    int texts;
    int integers;
};

AttributeCounts counts_of(NodeType type) {
    switch (type) {
        case NodeType::format: return {5, 3};
        case NodeType::detail: return {3, 2};
        case NodeType::group: return {2, 1};
        case NodeType::print: return {3, 3};
        default: return {0, 0};
    }
}

bool fits(const rw_node_rec* node, rw_attr_id id) { return node && id >= 0 && rw_attr_type(id) == node->type; }

// Frees a chain without recursing along its `next` links.
void free_chain(std::unique_ptr<rw_node_rec>& chain) {
    while (chain) {
        std::unique_ptr<rw_node_rec> rest = std::move(chain->next);
        chain = std::move(rest);
    }
}

const char* kind_word(const rw_node_rec& node) {
    switch (node.type) {
        case NodeType::report: return "Report";
        case NodeType::format: return "Format";
        case NodeType::detail: return node.detail_kind() == DetailKind::instance ? "Instance" : "Detail";
        case NodeType::group: return "Group";
        case NodeType::print:
            switch (node.action()) {
                case Action::print_area: return "Print";
                case Action::subreport: return "Subreport";
                case Action::kpl_call:
                case Action::function_call: return "Call";
                case Action::end_page: return "End Page";
            }
            return "Print";
        case NodeType::parameter: return "Parameter";
    }
    return "Unknown";
}

const char* source_word(SourceKind source) {
    switch (source) {
        case SourceKind::sql: return "SQL ";
        case SourceKind::cursor: return "Cursor ";
        case SourceKind::receive: return "Receive ";
        case SourceKind::tm: return "TM ";
        case SourceKind::function: return "Function ";
    }
    return "SQL ";
}

int walk_list(rw_node_rec& owner, rw_node_rec* list, WalkStep step, const StructureVisitor& visit);

int walk_node(rw_node_rec& node, const StructureVisitor& visit) {
    if (const int stop = visit(node, WalkStep::enter)) return stop;
    int stop = 0;
    switch (node.type) {
        case NodeType::report:
            stop = rw_structure_walk(node.parameters.get(), visit);
            if (!stop) stop = rw_structure_walk(node.formats.get(), visit);
            break;
        case NodeType::format:
            stop = walk_list(node, node.page_header.get(), WalkStep::page_header, visit);
            if (!stop) stop = walk_list(node, node.page_footer.get(), WalkStep::page_footer, visit);
            if (!stop) stop = rw_structure_walk(node.details.get(), visit);
            break;
        case NodeType::detail:
            stop = rw_structure_walk(node.prints.get(), visit);
            if (!stop) stop = rw_structure_walk(node.groups.get(), visit);
            break;
        case NodeType::group:
            stop = walk_list(node, node.header.get(), WalkStep::group_header, visit);
            if (!stop) stop = walk_list(node, node.footer.get(), WalkStep::group_footer, visit);
            break;
        default: break;
    }
    if (stop) return stop;
    return visit(node, WalkStep::leave);
}

int walk_list(rw_node_rec& owner, rw_node_rec* list, WalkStep step, const StructureVisitor& visit) {
    if (const int stop = visit(owner, step)) return stop;
    return rw_structure_walk(list, visit);
}

// The owning links of a node, in stored order.
std::array<std::unique_ptr<rw_node_rec>*, 4> child_links(rw_node_rec& node) {
    switch (node.type) {
        case NodeType::report: return {&node.formats, &node.parameters, nullptr, nullptr};
        case NodeType::format: return {&node.page_header, &node.page_footer, &node.details, nullptr};
        case NodeType::detail: return {&node.prints, &node.groups, nullptr, nullptr};
        case NodeType::group: return {&node.header, &node.footer, nullptr, nullptr};
        default: return {nullptr, nullptr, nullptr, nullptr};
    }
}

// Finds the link that owns `node` in a chain and the chains below it.
std::unique_ptr<rw_node_rec>* owning_link(std::unique_ptr<rw_node_rec>& chain, const rw_node_rec* node) {
    for (std::unique_ptr<rw_node_rec>* link = &chain; *link; link = &(*link)->next) {
        if (link->get() == node) return link;
        for (std::unique_ptr<rw_node_rec>* child : child_links(**link)) {
            if (!child) continue;
            if (std::unique_ptr<rw_node_rec>* found = owning_link(*child, node)) return found;
        }
    }
    return nullptr;
}

}  // namespace

rw_node_rec::rw_node_rec(NodeType node_type) : object_rec(object_kind), type(node_type) {
    const AttributeCounts counts = counts_of(type);
    strings.resize(counts.texts);
    integers.resize(counts.integers);
    // A new Format says nothing of its page's orientation, so that the invocation's serves; 0 is portrait.
    if (type == NodeType::format) rw_node_set_int(this, rw_attr_of::layout_orientation, rw_unset);
}

rw_node_rec::~rw_node_rec() {
    obj_release_links(*this);
    if (context) rw_handle_free(context);
    for (std::unique_ptr<rw_node_rec>* child : child_links(*this)) {
        if (child) free_chain(*child);
    }
    free_chain(next);
}

DetailKind rw_node_rec::detail_kind() const {
    return static_cast<DetailKind>(rw_node_int(this, rw_attr_of::detail_kind));
}
SourceKind rw_node_rec::source() const { return static_cast<SourceKind>(rw_node_int(this, rw_attr_of::source)); }
Action rw_node_rec::action() const { return static_cast<Action>(rw_node_int(this, rw_attr_of::action)); }

int rw_node_set_text(rw_node_rec* node, rw_attr_id id, const char* text) {
    if (!fits(node, id) || rw_attr_kind(id) != AttrKind::text) return 1;
    const size_t index = static_cast<size_t>(rw_attr_index(id));
    if (index >= node->strings.size()) return 1;
    node->strings[index] = text ? std::optional<std::string>(text) : std::nullopt;
    return 0;
}

int rw_node_set_int(rw_node_rec* node, rw_attr_id id, int32_t value) {
    if (!node || rw_attr_type(id) != node->type) return 1;
    const int index = rw_attr_index(id);
    switch (rw_attr_kind(id)) {
        case AttrKind::integer:
            if (index < 0 || static_cast<size_t>(index) >= node->integers.size()) return 1;
            node->integers[static_cast<size_t>(index)] = value;
            return 0;
        case AttrKind::flag: {
            const uint32_t bit = 1u << (index & 31);
            node->flags = value ? node->flags | bit : node->flags & ~bit;
            return 0;
        }
        default: return 1;
    }
}

int rw_node_copy_attr(const rw_node_rec* from, rw_node_rec* to, rw_attr_id id) {
    if (!from || !to || from->type != to->type) return 1;
    if (from == to) return 0;
    if (id == 0) {
        to->integers = from->integers;
        to->strings = from->strings;
        return 0;
    }
    if (rw_attr_type(id) != from->type || id < 0) return 1;
    const int index = rw_attr_index(id);
    switch (rw_attr_kind(id)) {
        case AttrKind::flag: return rw_node_set_int(to, id, rw_node_int(from, id));
        case AttrKind::integer:
            if (static_cast<size_t>(index) >= from->integers.size()) return 1;
            return rw_node_set_int(to, id, rw_node_int(from, id));
        case AttrKind::text:
            if (static_cast<size_t>(index) >= from->strings.size()) return 1;
            return rw_node_set_text(to, id, rw_node_text(from, id));
    }
    return 1;
}

const char* rw_node_text(const rw_node_rec* node, rw_attr_id id) {
    if (!fits(node, id) || rw_attr_kind(id) != AttrKind::text) return nullptr;
    const size_t index = static_cast<size_t>(rw_attr_index(id));
    if (index >= node->strings.size() || !node->strings[index]) return nullptr;
    return node->strings[index]->c_str();
}

std::string_view rw_node_text_view(const rw_node_rec* node, rw_attr_id id) {
    const char* text = rw_node_text(node, id);
    return text ? std::string_view(text) : std::string_view();
}

int32_t rw_node_int(const rw_node_rec* node, rw_attr_id id) {
    if (!fits(node, id)) return 0;
    const int index = rw_attr_index(id);
    switch (rw_attr_kind(id)) {
        case AttrKind::flag: return (node->flags >> (index & 31) & 1) != 0;
        case AttrKind::integer:
            return static_cast<size_t>(index) < node->integers.size() ? node->integers[static_cast<size_t>(index)] : 0;
        default: return 0;
    }
}

std::unique_ptr<rw_node_rec> rw_node_new(NodeType type) {
    if (static_cast<int>(type) < 1 || static_cast<int>(type) > 6) return nullptr;
    return std::make_unique<rw_node_rec>(type);
}

void rw_node_set_name(rw_node_rec& node, std::string_view name) {
    node.name = name;
    if (name.empty()) {
        scr_item_set(node.items, ItemCode::name, std::nullopt);
    } else {
        scr_item_set_text(node.items, ItemCode::name, name);
    }
}

std::string rw_node_name(const rw_node_rec* node, bool described) {
    if (!node) return "Unknown";
    const std::string kind = kind_word(*node);
    if (!described) return node->name.empty() ? kind : node->name;
    std::string what;
    if (!node->name.empty()) {
        what = node->name;
    } else if (node->is(NodeType::group) && !rw_node_text_view(node, rw_attr_of::break_on).empty()) {
        what = rw_node_text_view(node, rw_attr_of::break_on);
    } else if (node->is(NodeType::print) && !rw_node_text_view(node, rw_attr_of::action_string).empty()) {
        what = rw_node_text_view(node, rw_attr_of::action_string);
    } else if (node->is(NodeType::detail) && !rw_node_text_view(node, rw_attr_of::query).empty()) {
        what = std::string(source_word(node->source())) + std::string(rw_node_text_view(node, rw_attr_of::query));
    } else {
        what = "<Unnamed>";
    }
    return kind + ": " + what;
}

int rw_structure_walk(rw_node_rec* chain, const StructureVisitor& visit) {
    for (rw_node_rec* node = chain; node; node = node->next.get()) {
        if (const int stop = walk_node(*node, visit)) return stop;
    }
    return 0;
}

int rw_node_walk(rw_node_rec* chain, const std::function<int(rw_node_rec&)>& visit) {
    for (rw_node_rec* node = chain; node; node = node->next.get()) {
        if (node->is(NodeType::parameter)) continue;
        for (std::unique_ptr<rw_node_rec>* child : child_links(*node)) {
            if (!child) continue;
            if (const int stop = rw_node_walk(child->get(), visit)) return stop;
        }
        if (const int stop = visit(*node)) return stop;
    }
    return 0;
}

rw_structure_attr* rw_structure_of(const screen_rec* screen) {
    return screen ? attr_find<rw_structure_attr>(*screen) : nullptr;
}

bool rw_old_compatible(const screen_rec* screen) { return screen && screen->has(ScreenFlag::old_report_layout); }

void rw_set_old_compatible(screen_rec& screen, bool on) {
    if (on) {
        screen.flags.set(ScreenFlag::old_report_layout);
    } else {
        screen.flags.clear(ScreenFlag::old_report_layout);
    }
}

bool rw_node_delete(rw_node_rec& node) {
    rw_structure_attr* attr = rw_structure_of(node.owner);
    std::unique_ptr<rw_node_rec>* link = nullptr;
    if (attr) {
        link = owning_link(attr->root, &node);
        if (!link) link = owning_link(attr->inclusions, &node);
    }
    if (!link) return false;
    if (node.is(NodeType::group) && node.next) node.next->previous = node.previous;
    std::unique_ptr<rw_node_rec> unlinked = std::move(*link);
    *link = std::move(unlinked->next);
    return true;
}

void rw_chain_set_screen(rw_node_rec* chain, screen_rec* screen) {
    rw_node_walk(chain, [screen](rw_node_rec& node) {
        node.owner = screen;
        return 0;
    });
    for (rw_node_rec* node = chain; node; node = node->next.get()) {
        if (node->is(NodeType::report)) {
            for (rw_node_rec* parameter = node->parameters.get(); parameter; parameter = parameter->next.get()) {
                parameter->owner = screen;
            }
        } else if (node->is(NodeType::parameter)) {
            node->owner = screen;
        }
    }
}

}  // namespace kov
