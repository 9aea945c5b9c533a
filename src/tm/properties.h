// The transaction properties of screens, table views, member widgets and links. Each is kept as items of code 60 in
// the object's item list, one per occurrence; see <kov/tm_properties.def> for their numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kov/tm.h>

namespace kov {

struct field_rec;
struct object_rec;
struct screen_rec;
struct table_view_rec;

// Numbers without a property of their own: 43 is never read or set, 47 answers what kind of widget holds it, and 90
// is never set.
inline constexpr int tm_prop_unreadable = 43;
inline constexpr int tm_prop_widget_kind = 47;
inline constexpr int tm_prop_unsettable = 90;

// Occurrence n (from 0) of a property number; nothing when there is none. Valid until the object's items change.
std::optional<std::string_view> tm_item_text(const object_rec& object, int number, int n = 0);
int tm_item_count(const object_rec& object, int number);
// Changes occurrence n, or adds the next one; an empty text removes it. 0, or -1 beyond the next occurrence or when
// the text does not fit an item.
int tm_item_set(object_rec& object, int number, std::string_view text, int n = 0);

// The field (or group) that a number or name of the current screen resolves to; null when none.
object_rec* tm_field_holder(int field_number);
object_rec* tm_field_holder(std::string_view name);

// Texts as stored; none of these converts values.
std::optional<std::string> tv_prop_text(const table_view_rec& view, int number, int n = 0);
int tv_prop_count(const table_view_rec& view, int number);
std::optional<std::string> link_prop_text(const field_rec& link, int number, int n = 0);
std::optional<std::string> screen_prop_text(const screen_rec& screen, int number, int n = 0);
std::optional<std::string> tm_field_prop_text(int field_number, int number, int n = 0);
std::optional<std::string> tm_field_prop_text(std::string_view name, int number, int n = 0);

// A property's stored text converted through its table of value names (or as a decimal number), as the property
// system answers it.
int tm_prop_int(const object_rec& object, int number, int n = 0);

// A yes/no text counts as yes when it begins with "Y" or "y".
bool tm_is_yes(const std::optional<std::string>& text);

// The application's settings. Each takes -1 to read, or a value to set, and answers the value now held.
int tm_ansi_joins(int value);
int tm_ansi_outer_joins(int value);
int tm_apply_class_changes(int value);
int tm_regenerate_insert_sql(int value);
int tm_regenerate_update_sql(int value);

// Registers the properties with the property system, and its item counts.
void tm_properties_install();

}  // namespace kov
