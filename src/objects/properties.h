// The property system: every setting of every object, read and written by number. Areas register tables of rows;
// a request goes to the rows of its property and object kind, the latest registered first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kov/properties.h>

#include "objects/ids.h"
#include "runtime/flags.h"

namespace kov {

struct PropRow;

enum class PropType : std::uint8_t { integer = 0, text = 1, real = 2, yes_no = 3 };

// A value in the member that its type selects; yes_no uses `integer`.
struct PropValue {
    PropValue() = default;
    PropValue(std::int32_t value) : integer(value) {}
    PropValue(double value) : type(PropType::real), real(value) {}
    PropValue(std::string value) : type(PropType::text), text(std::move(value)) {}

    // False, changing nothing, when the value has no meaning in that type.
    bool convert_to(PropType wanted);
    bool operator==(const PropValue&) const = default;

    PropType type = PropType::integer;
    std::int32_t integer = 0;
    double real = 0;
    std::string text;
};

// What a handler works on. `value` already has the row's type: a getter fills that member, a setter reads it.
struct prop_request_rec {
    object_rec* object = nullptr;
    int property = 0;
    int item = 0;  // occurrence or element, from 1; 0: the whole object
    ItemAddressing addressing = ItemAddressing::occurrences;
    int index = 0;         // value of a multi-valued property, from 1; 0: not given
    bool setting = false;  // also true for the read that precedes a set
    const PropRow* row = nullptr;
    PropValue value;
};

// Answers 0, PR_E_NO_HANDLER to pass the request to the next row, or another PR_E_ code.
using PropHandler = int (*)(prop_request_rec& request);

// The most values a multi-valued property holds.
inline constexpr int prop_max_values = 32767;

enum class PropFlag : std::uint8_t {
    per_item = 0x1,      // may differ between occurrences; other properties ignore the item
    multi_valued = 0x2,  // takes an index; the getter answers PR_E_INDEX beyond the last value
    always_set = 0x4,    // the setter runs even when the value is the current one
};

struct PropRow {
    int property = 0;
    PropType type = PropType::integer;
    PropHandler get = nullptr;
    PropHandler set = nullptr;  // null: read-only
    std::int64_t argument = 0;  // for the handlers: an item code, a bit, a setting
    Flags<PropFlag> flags = {};
};

struct PropName {
    std::string_view name;
    int property = 0;
};

// The rows of one object kind.
struct prop_spec_rec {
    ObjectKind kind{};
    std::span<const PropRow> rows;
    // Optional: sees every request first; anything but 0 is the answer in place of the row's.
    PropHandler check = nullptr;
};

// The rows must live as long as the program. The base set (first id 0) may be added to at any time; every other
// set takes a name slot of its own. -1 when no slot is free: the rows still serve, but the names are not known.
int prop_register_tables(std::span<const PropName> names, std::span<const prop_spec_rec> specs, int first_id = 0);

// For properties that are only known at run time, such as an ActiveX control's.
struct DynamicProperties {
    int (*id_of)(std::string_view name) = nullptr;                      // 0 or less: unknown
    const PropRow* (*row_of)(int property, ObjectKind kind) = nullptr;  // null: unknown
};
extern DynamicProperties prop_dynamic;

// The id of a name; -1, with PR_E_OBJECT as the last error, when there is none.
int prop_lookup_name(std::string_view name);
// Empty when the id has no name.
std::string_view prop_name_of(int property);

// Names one value of one property.
struct PropAddress {
    ObjectId object = 0;
    int property = 0;
    int item = 0;
    int index = 0;
};

// These answer 0 or a PR_E_ code, which also becomes the last error. A fetched value has the property's own type; a
// stored one is converted to it.
int prop_fetch(const PropAddress& address, PropValue& value);
int prop_store(const PropAddress& address, PropValue value);

// The value converted; on failure the PR_E_ code (0.0 and nothing for the other two).
int prop_fetch_int(const PropAddress& address);
double prop_fetch_dbl(const PropAddress& address);
std::optional<std::string> prop_fetch_str(const PropAddress& address);

// How many values a property has now (1 unless it is multi-valued), or a PR_E_ code. The information hook is asked
// first (the current count, then the number in use); without an answer from it the values are counted, up to the
// maximum that it gives.
int prop_num_items(const PropAddress& address);

// Answers questions about properties that another area keeps in a form of its own: a count, or a negative number
// when the property is none of its own. A file filter is answered as the request's text (0); a geometry is asked
// through `prop_pixels_follow`, and 0 means the hook has adjusted the object to it.
enum class ItemCountQuery : std::uint8_t { maximum = 25, current = 26, file_filter = 27, geometry = 30, in_use = 31 };
using PropItemCountHook = int (*)(ItemCountQuery query, prop_request_rec& request);
inline PropItemCountHook prop_item_count_hook = nullptr;

// How every area puts its hook in the slot: in front of the hook installed before it, which the area keeps in
// `previous` and hands every question it does not answer itself (`prop_item_count_pass_on`). Each hook goes in once:
// installing it again changes nothing, since a second place in front would make the hooks behind it ask it in turn.
void prop_item_count_hook_install(PropItemCountHook hook, PropItemCountHook& previous);
int prop_item_count_pass_on(PropItemCountHook previous, ItemCountQuery query, prop_request_rec& request);

// Asked by the setters of a character geometry (start_row, start_column, end_row, end_column, length, array_size,
// onscreen_rows) with their request before the new value takes effect: true when the information hook has put the
// object's pixel geometry in step with it, which the setter then keeps (and puts back should it refuse the value).
bool prop_pixels_follow(prop_request_rec& request);

// The row that answers for the property of that object; null when it has no such property.
const PropRow* prop_row_of(ObjectId object, int property);

// The row that is asked first for that kind of object; null when none is registered.
const PropRow* prop_registered_row(int property, ObjectKind kind);
// Every row registered for that kind of object, in the order in which they are asked.
std::vector<const PropRow*> prop_registered_rows(int property, ObjectKind kind);

int prop_last_error();
// Makes a negative result the last error, and clears that for any other. Answers the result.
int prop_note_result(int result);
// The number of the message that explains a PR_E_ code.
int prop_error_message(int error);

// Handlers for a property kept as the item whose code is the row's argument: a text, or a number in decimal.
// An empty text or a zero removes the item. A multi-valued row has an item for each value.
int prop_item_get(prop_request_rec& request);
int prop_item_set(prop_request_rec& request);
// prop_item_set for a text that must be an XML name.
int prop_xml_name_set(prop_request_rec& request);
bool is_xml_name(std::string_view name);
// The getter of "id": the object's id with the addressing of the request's.
int prop_get_object_id(prop_request_rec& request);

}  // namespace kov
