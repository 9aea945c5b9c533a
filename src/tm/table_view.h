// The transaction manager's record of one table view of a screen, and the column lists that saving and comparing work
// from. The screen keeps the table view itself (`table_view_rec`, with its members and properties); this record is
// what a transaction has learnt about it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/attributes.h"
#include "runtime/flags.h"
#include "tm/before_images.h"

namespace kov {

struct field_rec;
struct screen_rec;
struct sql_info_rec;  // the generated SELECT of a table view, defined with SQL generation
struct table_view_rec;
struct tm_context_rec;
struct tm_table_view_rec;

enum class ColumnFlag : std::uint8_t {
    widget = 0x1,      // the value names a widget
    expression = 0x2,  // the value is an expression or a literal
    joined = 0x4,      // the value reaches the column through a join relation; see `related` and `value_text`
    left_out = 0x8,    // not written by the statement (use_in_insert or use_in_update is not "Y")
    version = 0x20,
    in_update_where = 0x40,
    in_delete_where = 0x80,
};

// Where a joined value comes from.
enum class ValueKind : std::uint8_t {
    same_server_view = 0,  // a parent in the same server view: bound from its row
    other_source = 1,      // a parent in another server view, or a field
    literal = 2,
};

// The kind of data of a member, from its field type.
enum class TypeClass : std::uint16_t { integer = 3, real = 8, other = 256 };

TypeClass tm_type_class(int field_type);

// One entry of a column list.
struct tv_column_rec {
    std::string column;
    Flags<ColumnFlag> flags;
    std::string value;  // a widget name, an expression or a literal
    // Set for joined entries only.
    tm_table_view_rec* related = nullptr;
    ValueKind value_kind = ValueKind::same_server_view;
    std::string value_text;
    std::string widget;
    TypeClass type_class = TypeClass::other;
    // A joined field reference that names its own occurrence ("::field[3]"): that occurrence, not the row's, gives
    // the value. 0 when it names none.
    std::int32_t reference_occurrence = 0;
};

using ColumnList = std::vector<tv_column_rec>;

// The first entry whose column name (or value text) is `name`; null when none.
enum class ColumnMatch : std::uint8_t { column = 0, value_text = 1 };
const tv_column_rec* tv_column_find(ColumnMatch match, std::string_view name, const ColumnList& list);

enum class TvFlag : std::uint8_t {
    where_columns = 0x1,  // some member is a version column or in an update or delete WHERE
    update_where = 0x2,   // the update list holds such a column
    delete_where = 0x4,   // the delete-where list is not empty
};

// How the rows of a selection are held.
enum class SelectMode : std::int8_t {
    saved_none = -1,  // only in `saved_select_mode`
    update = 0,       // for update, with before images
    view = 1,
    view_only = 2,  // also: the key and update parts of the lists are not built
};

// A handler of transaction events, called directly.
using TmEventFunction = int (*)(int event);

struct tm_table_view_rec {
    std::string name;  // below 32 characters
    std::string select_cursor;
    std::string model_name;             // below 32 characters
    std::string hook_name;              // below 32 characters
    std::int32_t occurrence = 0;        // TM_OCC
    std::int32_t occurrence_count = 0;  // TM_OCC_COUNT
    field_rec* link = nullptr;          // through which it hangs under `parent`, once a walk made it current
    tm_table_view_rec* parent = nullptr;
    std::int32_t parenting_occurrence = 0;  // TM_PARENTING_OCC
    table_view_rec* object = nullptr;       // the screen's table view; dies with the screen
    SelectMode select_mode = SelectMode::view;
    std::string table;
    bool updatable = false;

    ColumnList select_list;
    ColumnList insert_list;
    ColumnList update_list;
    ColumnList delete_where_list;
    ColumnList key_list;
    Flags<TvFlag> flags;

    std::string update_condition;  // further WHERE conditions of the generated UPDATE and DELETE
    std::string delete_condition;

    BeforeImages images;                          // with the copied ranges and the deleted count
    std::vector<bi_uncommitted_rec> uncommitted;  // one per connection whose commit saves of this table view wait for
    std::shared_ptr<sql_info_rec> sql_info;       // owned; made and read by SQL generation

    tm_table_view_rec* server_view = nullptr;  // TM_SV_NAME
    std::int32_t server_link = 0;              // TM_LINK: 0 for a server link or none
    std::int32_t current_occurrence = 1;       // TM_CURRENT_OCC
    tm_context_rec* transaction = nullptr;
    std::int32_t select_request = 0;  // TM_SV_SEL_REQUEST
    SelectMode saved_select_mode = SelectMode::saved_none;

    // Resolved once from the names: a native prototyped "f(i)" is called directly, anything else by name.
    TmEventFunction model_function = nullptr;
    TmEventFunction hook_function = nullptr;
};

// Attribute 7 of a screen table view while a transaction has a record for it.
struct tm_view_attr : attr_rec {
    static constexpr AttrCode code = AttrCode::table_view_root;
    tm_table_view_rec* record = nullptr;
    tm_table_view_rec* server_view = nullptr;  // the transaction's server view when the record was made
};

// The record of a screen table view, through attribute 7; null when no transaction has one.
tm_table_view_rec* tv_record_of_object(const table_view_rec& view);
// The record of the current transaction whose object is `view`; null when none.
tm_table_view_rec* tv_record_find(const table_view_rec& view);
// The record of TM_TV_NAME; null when none.
tm_table_view_rec* tv_current_record();

// Rebuilds the record's table, updatable flag and five column lists from the properties of its table view, its
// members and `link`. The caller has cleared the old lists. 0 or a failure code, recorded with its message.
int rd_nonselect_info(std::string_view name, tm_table_view_rec& record, field_rec* link);
// Frees the table text, the five lists, the before images with their ranges, the two conditions and the SQL info.
void tv_free_lists(tm_table_view_rec& record);

// The text that supplies a child column through the link's join relations: a widget name or a literal. `related` gets
// the record of the table view that owns the supplying field (null for a literal, or for a field that no table view of
// the transaction holds), and `related_value` the value text of a parent's joined entry when the parent itself takes
// the column from further up, or the current text of such a field (at the occurrence that a field reference names).
// `subscript` gets that occurrence, 0 when the source names none. Nothing when no relation supplies it.
std::optional<std::string> tv_join_source(field_rec* link, std::string_view column, tm_table_view_rec** related,
                                          std::string* related_value = nullptr, int* subscript = nullptr);

// The value of a version column for an insert ("1") or an update (the column "+ 1"), by the widget's type. 0 or
// DM_TM_ERR_VC_FIELD, DM_TM_ERR_VC_TYPE.
enum class VersionValue : std::uint8_t { initial, incremental };
int tm_version_value(VersionValue kind, std::string_view widget, std::string& value);

// PV_BI_ flags of an occurrence, or -1 (no object or record), -2 (bad occurrence), -3 (a member cannot be read).
int tv_occurrence_flags(const table_view_rec* view, tm_table_view_rec* record, int occurrence);
int tv_n_occurrence_flags(std::string_view table_view, int occurrence);

// Occurrence counts of a table view.
enum class TvExtent : std::uint8_t {
    copied = 1,         // the last copied occurrence (in select mode 0; else as `with_data`)
    with_data = 2,      // the most occurrences holding data over the members
    last_updated = 3,   // the greatest occurrence whose image is BI_UPDATED
    most_possible = 4,  // the greatest maximum number of occurrences over the members
};
// A count, or -1 without an object (or a record, for `copied` and `last_updated`), -2 for another kind.
int tv_occurrence_extent(const table_view_rec* view, int kind);

}  // namespace kov
