// A screen's table views form trees through their link widgets. The walks turn a tree into an ordered list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct field_rec;
struct screen_rec;
struct table_view_rec;
struct tm_table_view_rec;

inline constexpr int tm_max_walk_depth = 80;

struct tv_walk_node {
    field_rec* link = nullptr;  // through which it was reached; null for the starting table view
    std::string name;
    int depth = 0;
};

class TvWalkList {
public:
    void append(tv_walk_node node) { nodes_.push_back(std::move(node)); }
    // The next node, moving on; null at the end.
    const tv_walk_node* step();
    // Of the node last answered; -1 when none.
    int depth() const;
    std::size_t size() const { return nodes_.size(); }
    const std::vector<tv_walk_node>& nodes() const { return nodes_; }
    std::size_t position() const { return position_; }
    void clear();

private:
    std::vector<tv_walk_node> nodes_;
    std::size_t position_ = 0;
};

// Order of tv_walk_by_order, by the links' properties: children whose link says "N" come before their parent.
enum class WalkOrder { delete_order = 1, insert_order = 2, update_order = 3 };

// Each answers 0, or a message number (DM_MAX_DEPTH, SM_MALLOC) with the list emptied. A name that is no table view
// of the current screen ends its branch quietly.
int tv_walk_by_order(TvWalkList& out, std::string_view name, field_rec* link, WalkOrder order);
// The heads of the server views at and below the table view, with their depths counted in server views.
int tv_walk_server_views(TvWalkList& out, std::string_view name, field_rec* link);
// The table views of the server view that the table view heads.
int tv_walk_server_view_members(TvWalkList& out, std::string_view name, field_rec* link);

// Table views and links of a screen (the current one when none is given).
table_view_rec* tv_object_find(std::string_view name);
table_view_rec* tv_object_find(std::string_view name, const screen_rec& screen);
field_rec* link_find(std::string_view name);
// Links in field order.
std::vector<field_rec*> screen_links(const screen_rec& screen);
// The link's child when its parent is `table_view`; nothing otherwise.
std::optional<std::string> link_child_of(std::string_view table_view, const field_rec& link);
// The records of the record's transaction whose table views hang directly below it through its screen's links.
std::vector<tm_table_view_rec*> tv_child_records(const tm_table_view_rec& record);
// The rows that a table view's members hold on the form: the last occurrence holding data, where a word-wrapped text
// counts as one value of the first row, as change tracking takes it.
int tv_rows_held(const table_view_rec& view);
// A member's name: its widget name, or "#" and its field number.
std::string tm_member_name(const field_rec& member);
// The field number of a widget name; "#n" gives n. 0 when there is none.
int tm_field_number(std::string_view name);

// Forgets the navigation positions kept for a table view.
void tm_nav_cache_forget(const table_view_rec* view);
// Clears the select members of the server view of TM_SV_NAME: one occurrence, or all with -1. 0 or the walk's error.
int tm_clear_select_members(int occurrence);

}  // namespace kov
