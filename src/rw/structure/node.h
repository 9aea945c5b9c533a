// The report structure: which reports a report file holds, their parameters, page formats with page header and
// footer lists, the Details that read data, the Groups that break on data values, and the print actions. Nodes are
// objects of kind 9 so that the property system reaches them. A chain owns its nodes through their `next` links; a
// node owns its lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/object.h"
#include "rw/engine/handles.h"

namespace kov {

struct screen_rec;
struct rw_xml_info;

enum class NodeType : uint8_t { report = 1, format = 2, detail = 3, group = 4, print = 5, parameter = 6 };

enum class AttrKind : uint8_t { text = 0, integer = 1, flag = 2 };

// An attribute id: index << 16 | kind << 8 | node type.
using rw_attr_id = int32_t;
constexpr rw_attr_id rw_attr(NodeType type, AttrKind kind, int index) {
    return index << 16 | static_cast<int>(kind) << 8 | static_cast<int>(type);
}
constexpr NodeType rw_attr_type(rw_attr_id id) { return static_cast<NodeType>(id & 0xFF); }
constexpr AttrKind rw_attr_kind(rw_attr_id id) { return static_cast<AttrKind>(id >> 8 & 0xFF); }
constexpr int rw_attr_index(rw_attr_id id) { return id >> 16; }

// What a Detail reads.
enum class DetailKind : int32_t { detail = 4, instance = 5 };
enum class SourceKind : int32_t { sql = 15, cursor = 16, receive = 17, tm = 27, function = 31 };
enum class Action : int32_t { print_area = 20, subreport = 21, kpl_call = 22, function_call = 23, end_page = 26 };
// Which list of its Format or Group holds a Print node.
enum class PrintList : int32_t { detail = 0, page_header = 1, page_footer = 2, group_header = 3, group_footer = 4 };

// The node attributes by name.
namespace rw_attr_of {
inline constexpr rw_attr_id layout_lines = rw_attr(NodeType::format, AttrKind::text, 0);
inline constexpr rw_attr_id layout_columns = rw_attr(NodeType::format, AttrKind::text, 1);
inline constexpr rw_attr_id layout_leftmargin = rw_attr(NodeType::format, AttrKind::text, 2);
inline constexpr rw_attr_id layout_feedlines = rw_attr(NodeType::format, AttrKind::text, 3);
inline constexpr rw_attr_id page_size = rw_attr(NodeType::format, AttrKind::text, 4);
inline constexpr rw_attr_id layout_fixedlength = rw_attr(NodeType::format, AttrKind::integer, 0);
inline constexpr rw_attr_id layout_orientation = rw_attr(NodeType::format, AttrKind::integer, 1);
inline constexpr rw_attr_id duplex = rw_attr(NodeType::format, AttrKind::integer, 2);
inline constexpr rw_attr_id floating_footer = rw_attr(NodeType::format, AttrKind::flag, 0);

inline constexpr rw_attr_id query = rw_attr(NodeType::detail, AttrKind::text, 0);
inline constexpr rw_attr_id bundle = rw_attr(NodeType::detail, AttrKind::text, 1);
inline constexpr rw_attr_id pre_break_call = rw_attr(NodeType::detail, AttrKind::text, 2);
inline constexpr rw_attr_id detail_kind = rw_attr(NodeType::detail, AttrKind::integer, 0);
inline constexpr rw_attr_id source = rw_attr(NodeType::detail, AttrKind::integer, 1);
inline constexpr rw_attr_id one_per_page = rw_attr(NodeType::detail, AttrKind::flag, 0);
inline constexpr rw_attr_id use_default_cursor = rw_attr(NodeType::detail, AttrKind::flag, 1);

inline constexpr rw_attr_id break_on = rw_attr(NodeType::group, AttrKind::text, 0);
inline constexpr rw_attr_id custom_space = rw_attr(NodeType::group, AttrKind::text, 1);
inline constexpr rw_attr_id group_repeat = rw_attr(NodeType::group, AttrKind::integer, 0);
inline constexpr rw_attr_id new_page = rw_attr(NodeType::group, AttrKind::flag, 0);  // a new page before the header
inline constexpr rw_attr_id group_keep_on_page = rw_attr(NodeType::group, AttrKind::flag, 5);
inline constexpr rw_attr_id running_header = rw_attr(NodeType::group, AttrKind::flag, 6);
inline constexpr rw_attr_id local_header_only = rw_attr(NodeType::group, AttrKind::flag, 7);
inline constexpr rw_attr_id one_detail_footer = rw_attr(NodeType::group, AttrKind::flag, 8);  // stored inverted

inline constexpr rw_attr_id action = rw_attr(NodeType::print, AttrKind::integer, 0);
inline constexpr rw_attr_id justification = rw_attr(NodeType::print, AttrKind::integer, 1);
inline constexpr rw_attr_id print_list = rw_attr(NodeType::print, AttrKind::integer, 2);
inline constexpr rw_attr_id action_string = rw_attr(NodeType::print, AttrKind::text, 0);
inline constexpr rw_attr_id indent = rw_attr(NodeType::print, AttrKind::text, 1);
inline constexpr rw_attr_id reserve_lines = rw_attr(NodeType::print, AttrKind::text, 2);
inline constexpr rw_attr_id area_shrink = rw_attr(NodeType::print, AttrKind::flag, 11);
inline constexpr rw_attr_id caller_layout = rw_attr(NodeType::print, AttrKind::flag, 13);
inline constexpr rw_attr_id caller_groups = rw_attr(NodeType::print, AttrKind::flag, 14);
inline constexpr rw_attr_id keep_on_page = rw_attr(NodeType::print, AttrKind::flag, 16);
inline constexpr rw_attr_id expands = rw_attr(NodeType::print, AttrKind::flag, 17);  // the action string has a colon
}  // namespace rw_attr_of

// Group state while a Detail runs.
namespace rw_group_state {
inline constexpr int32_t header_printed = 0x1;  // and the footer is pending
inline constexpr int32_t output = 0x2;          // output happened since the header
inline constexpr int32_t breaking = 0x4;
inline constexpr int32_t in_force = 0x8;
inline constexpr int32_t own_print = 0x10;  // one of the group's own print nodes is running
}  // namespace rw_group_state

// Where a Group's break value comes from, made on first use.
struct rw_break_field {
    std::string name;
    bool expanded = false;
    int32_t field_number = 0;
    int32_t occurrence = 1;
    int32_t length = 0;
    int32_t start = 0;  // 0-based
    int32_t count = 0;
    bool wrapped = false;  // a word-wrapped field: its value is its whole text
};

struct rw_node_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::report_node;

    explicit rw_node_rec(NodeType node_type);
    ~rw_node_rec() override;

    const NodeType type;
    std::string name;
    std::unique_ptr<rw_node_rec> next;
    std::vector<std::optional<std::string>> strings;
    std::vector<int32_t> integers;
    uint32_t flags = 0;
    std::unique_ptr<rw_xml_info> xml;  // built only for XML output

    // Report: first Format, first Parameter.
    std::unique_ptr<rw_node_rec> formats;
    std::unique_ptr<rw_node_rec> parameters;
    // Format: page header and footer lists, first Detail, first Detail of kind 4.
    std::unique_ptr<rw_node_rec> page_header;
    std::unique_ptr<rw_node_rec> page_footer;
    std::unique_ptr<rw_node_rec> details;
    rw_node_rec* first_row_detail = nullptr;
    // Detail: print list, first Group.
    std::unique_ptr<rw_node_rec> prints;
    std::unique_ptr<rw_node_rec> groups;
    // Group: previous Group, header and footer lists, owning Detail; and its state while a Detail runs.
    rw_node_rec* previous = nullptr;
    std::unique_ptr<rw_node_rec> header;
    std::unique_ptr<rw_node_rec> footer;
    rw_node_rec* owner_detail = nullptr;
    int32_t state = 0;
    int32_t header_rows = -1;
    std::optional<rw_break_field> break_field;
    std::optional<std::string> last_value;
    rw_handle context = 0;

    bool is(NodeType wanted) const { return type == wanted; }
    DetailKind detail_kind() const;
    SourceKind source() const;
    Action action() const;
};

// Attribute access. Setters answer 0, or 1 and change nothing when the id does not fit the node.
int rw_node_set_text(rw_node_rec* node, rw_attr_id id, const char* text);
int rw_node_set_int(rw_node_rec* node, rw_attr_id id, int32_t value);
// One attribute, or with id 0 every text and integer (flags stay as they are). 1 for nodes of different types.
int rw_node_copy_attr(const rw_node_rec* from, rw_node_rec* to, rw_attr_id id);
// Null for a null node, or an id of another type or beyond the node's texts.
const char* rw_node_text(const rw_node_rec* node, rw_attr_id id);
// 0 for a null node, or an id of another type or beyond the node's integers.
int32_t rw_node_int(const rw_node_rec* node, rw_attr_id id);
inline bool rw_node_flag(const rw_node_rec* node, rw_attr_id id) { return rw_node_int(node, id) != 0; }
std::string_view rw_node_text_view(const rw_node_rec* node, rw_attr_id id);

// A node of a type, with its attribute arrays; null for a type that is none of the six.
std::unique_ptr<rw_node_rec> rw_node_new(NodeType type);
void rw_node_set_name(rw_node_rec& node, std::string_view name);
// "Report", "Detail", ...; with `described`, "Kind: name" where a nameless node shows what it does.
std::string rw_node_name(const rw_node_rec* node, bool described);

// Visits every node depth first in stored order: (node, Enter) on entering it, (node, list) on entering one of its
// print lists, (node, Leave) on leaving it. A nonzero answer stops the walk and is answered.
enum class WalkStep : int {
    leave = 0,
    enter = 1,
    group_header = 2,
    group_footer = 3,
    page_header = 4,
    page_footer = 5
};
using StructureVisitor = std::function<int(rw_node_rec& node, WalkStep step)>;
int rw_structure_walk(rw_node_rec* chain, const StructureVisitor& visit);
// Every node below and including the chain's, children before parents, Parameters left out.
int rw_node_walk(rw_node_rec* chain, const std::function<int(rw_node_rec&)>& visit);

// The report extension of a screen (attribute 17).
struct rw_structure_attr : attr_rec {
    static constexpr AttrCode code = AttrCode::report;
    std::unique_ptr<rw_node_rec> root;        // the first Report node
    std::unique_ptr<rw_node_rec> inclusions;  // Parameter nodes naming included report files
    int32_t unit = 0;                         // 0 inches, 1 millimetres
    double scale_x = 0;                       // display scale, asked once of the GUI
    double scale_y = 0;
    int32_t cell_width = 0;  // twips
    int32_t cell_height = 0;
    int32_t load_flags = 0;
};

// The structure of a screen, or null; a screen with one is a report screen.
rw_structure_attr* rw_structure_of(const screen_rec* screen);
inline bool rw_is_report_screen(const screen_rec* screen) {
    const rw_structure_attr* attr = rw_structure_of(screen);
    return attr && attr->root;
}

// The screen's old-compatibility flag, bit 23 of its flags.
bool rw_old_compatible(const screen_rec* screen);
void rw_set_old_compatible(screen_rec& screen, bool on);

// Unlinks a node from its screen's structure, wherever it hangs, and frees it with everything below it.
bool rw_node_delete(rw_node_rec& node);
// A deep copy of a chain (a node's `next` siblings included unless `alone`).
std::unique_ptr<rw_node_rec> rw_chain_copy(const rw_node_rec* chain, bool alone = false);
// Gives every node of a chain its screen.
void rw_chain_set_screen(rw_node_rec* chain, screen_rec* screen);

}  // namespace kov
