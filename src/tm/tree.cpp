// Table views and links of a screen, and the walks over their trees.
#include "tm/tree.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/tm.h>

#include "fields/reference.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "tm/properties.h"
#include "tm/state.h"

namespace kov {
namespace {

bool is_caseless(const std::optional<std::string>& text, std::string_view word) {
    return text && rt_compare_caseless(*text, word) == 0;
}

// The walks recurse through the links; each fails with DM_MAX_DEPTH below the deepest level allowed. The links are
// indexed by their parent once, so that a visit finds its children without reading every link.
class Walker {
public:
    Walker(TvWalkList& out, const screen_rec& screen) : out_(out), screen_(screen) {
        for (field_rec* const link : screen_links(screen)) {
            const std::optional<std::string> parent = link_prop_text(*link, DM_PTABLE);
            const std::optional<std::string> child = link_prop_text(*link, DM_CHTABLE);
            if (parent && child) children_[*parent].push_back({link, *child});
        }
    }

    int by_order(const std::string& name, field_rec* link, int order_number, int phase, int depth) {
        if (depth > tm_max_walk_depth) return DM_MAX_DEPTH;
        if (!tv_object_find(name, screen_)) return 0;
        const std::optional<std::string> order = link ? link_prop_text(*link, order_number) : std::nullopt;
        const bool parent_first = !order || order->empty() || is_caseless(order, "y");
        if (phase == 0 ? parent_first : !parent_first) return 0;
        for (const Child& child : children_of(name)) {
            if (const int error = by_order(child.name, child.link, order_number, 0, depth + 1)) return error;
        }
        out_.append({link, name, depth});
        for (const Child& child : children_of(name)) {
            if (const int error = by_order(child.name, child.link, order_number, 1, depth + 1)) return error;
        }
        return 0;
    }

    int server_views(const std::string& name, field_rec* link, int server_view_depth, int depth) {
        if (depth > tm_max_walk_depth) return DM_MAX_DEPTH;
        if (!tv_object_find(name, screen_)) return 0;
        if (depth == 0 || (link && is_caseless(link_prop_text(*link, DM_LTYPE), "seq"))) {
            out_.append({link, name, server_view_depth});
            ++server_view_depth;
        }
        for (const Child& child : children_of(name)) {
            if (const int error = server_views(child.name, child.link, server_view_depth, depth + 1)) return error;
        }
        return 0;
    }

    int members(const std::string& name, field_rec* link, int depth) {
        if (depth > tm_max_walk_depth) return DM_MAX_DEPTH;
        if (!tv_object_find(name, screen_)) return 0;
        out_.append({link, name, depth});
        for (const Child& child : children_of(name)) {
            if (!is_caseless(link_prop_text(*child.link, DM_LTYPE), "srv")) continue;
            if (const int error = members(child.name, child.link, depth + 1)) return error;
        }
        return 0;
    }

private:
    struct Child {
        field_rec* link;
        std::string name;
    };

    // In field order.
    const std::vector<Child>& children_of(const std::string& parent) const {
        static const std::vector<Child> none;
        const auto found = children_.find(parent);
        return found != children_.end() ? found->second : none;
    }

    TvWalkList& out_;
    const screen_rec& screen_;
    std::unordered_map<std::string, std::vector<Child>> children_;
};

template <typename Walk>
int run_walk(TvWalkList& out, Walk walk) {
    out.clear();
    if (!current_screen) return 0;
    Walker walker(out, *current_screen);
    const int error = walk(walker);
    if (error != 0) out.clear();
    return error;
}

}  // namespace

const tv_walk_node* TvWalkList::step() {
    if (position_ >= nodes_.size()) {
        position_ = nodes_.size() + 1;
        return nullptr;
    }
    return &nodes_[position_++];
}

int TvWalkList::depth() const {
    return position_ >= 1 && position_ <= nodes_.size() ? nodes_[position_ - 1].depth : -1;
}

void TvWalkList::clear() {
    nodes_.clear();
    position_ = 0;
}

int tv_walk_by_order(TvWalkList& out, std::string_view name, field_rec* link, WalkOrder order) {
    const int number = order == WalkOrder::delete_order   ? DM_DELPFIRST
                       : order == WalkOrder::insert_order ? DM_INSPFIRST
                                                          : DM_UPDPFIRST;
    const std::string start(name);
    return run_walk(out, [&](Walker& walker) {
        if (const int error = walker.by_order(start, link, number, 0, 0)) return error;
        return walker.by_order(start, link, number, 1, 0);
    });
}

int tv_walk_server_views(TvWalkList& out, std::string_view name, field_rec* link) {
    const std::string start(name);
    return run_walk(out, [&](Walker& walker) { return walker.server_views(start, link, 0, 0); });
}

int tv_walk_server_view_members(TvWalkList& out, std::string_view name, field_rec* link) {
    const std::string start(name);
    return run_walk(out, [&](Walker& walker) { return walker.members(start, link, 0); });
}

table_view_rec* tv_object_find(std::string_view name) {
    return current_screen ? tv_object_find(name, *current_screen) : nullptr;
}

table_view_rec* tv_object_find(std::string_view name, const screen_rec& screen) {
    if (name.empty()) return nullptr;
    object_rec* const named = obj_find_by_name(screen, name);
    if (!named) return nullptr;
    if (table_view_rec* const view = object_cast<table_view_rec>(named)) return view;
    // A field of the same name comes first in the index.
    for (const std::unique_ptr<table_view_rec>& view : screen.table_views) {
        if (view->object_name() == name) return view.get();
    }
    return nullptr;
}

field_rec* link_find(std::string_view name) {
    if (!current_screen || name.empty()) return nullptr;
    for (field_rec* const link : screen_links(*current_screen)) {
        if (link->object_name() == name) return link;
    }
    return nullptr;
}

std::vector<field_rec*> screen_links(const screen_rec& screen) {
    std::vector<field_rec*> links;
    for (const element_rec* const element : screen.elements) {
        if (element->is_first() && element->field->widget_kind == WidgetKind::link) links.push_back(element->field);
    }
    return links;
}

std::optional<std::string> link_child_of(std::string_view table_view, const field_rec& link) {
    const std::optional<std::string> parent = link_prop_text(link, DM_PTABLE);
    if (!parent || *parent != table_view) return std::nullopt;
    return link_prop_text(link, DM_CHTABLE);
}

std::vector<tm_table_view_rec*> tv_child_records(const tm_table_view_rec& record) {
    const tm_context_rec* const transaction = record.transaction;
    const screen_rec* const screen = transaction ? find_screen(transaction->screen) : nullptr;
    if (!screen) return {};
    std::vector<tm_table_view_rec*> children;
    for (field_rec* const link : screen_links(*screen)) {
        const std::optional<std::string> child = link_child_of(record.name, *link);
        if (!child) continue;
        for (const std::unique_ptr<tm_table_view_rec>& other : transaction->table_views) {
            if (other->name == *child) children.push_back(other.get());
        }
    }
    return children;
}

int tv_rows_held(const table_view_rec& view) {
    int rows = 0;
    for (const field_rec* const member : view.members) {
        const int held = sm_num_occurs(member->number());
        const std::optional<reference_rec> reference = ref_from_field(*member, 1);
        rows = std::max(rows, reference && reference->is_word_wrapped() ? std::min(held, 1) : held);
    }
    return rows;
}

std::string tm_member_name(const field_rec& member) {
    const std::string_view name = member.object_name();
    return name.empty() ? format_text("#%d", member.number()) : std::string(name);
}

int tm_field_number(std::string_view name) {
    if (name.starts_with("#")) return static_cast<int>(std::strtol(std::string(name.substr(1)).c_str(), nullptr, 10));
    const std::optional<reference_rec> reference =
        current_screen ? ref_resolve_on_screen(*current_screen, name) : std::nullopt;
    return reference && reference->field ? reference->field->number() : 0;
}

int tm_clear_select_members(int occurrence) {
    TvWalkList views;
    const int error = tv_walk_server_view_members(views, tm_text_item(TM_SV_NAME), nullptr);
    if (error != 0) return error;
    for (const tv_walk_node& node : views.nodes()) {
        table_view_rec* const view = tv_object_find(node.name);
        if (!view) continue;
        for (field_rec* const member : view->members) {
            if (!tm_is_yes(link_prop_text(*member, DM_INSELECT))) continue;
            const std::optional<reference_rec> reference = ref_from_field(*member);
            if (occurrence == -1 || (reference && reference->is_word_wrapped())) {
                sm_1clear_array(member->number());
            } else {
                sm_o_putfield(member->number(), occurrence, "");
            }
        }
    }
    return 0;
}

}  // namespace kov
