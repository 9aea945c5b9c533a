// Inside the transaction properties: the rows of each object kind, their value conversions and the rules for setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objects/properties.h"
#include "tm/properties.h"

namespace kov {

inline constexpr int tm_property_base = 1024;

// How a stored text reads: through a table of value names, as text, as a yes/no name or as a decimal number.
enum class ValueType : std::uint8_t { integer = 0, text = 1, yes_no = 3, number = 5 };

// A table ends with a row whose name is null and whose value is the default.
struct ValueName {
    const char* name;
    int value;
};

enum class PropGroup : std::uint8_t {
    member,
    member_computed,
    link,
    link_computed,
    screen,
    screen_computed,
    table_view,
    table_view_navigation,
    application,
    count
};

struct TmPropInfo {
    int number;
    ValueType type;
    const ValueName* names;
    PropGroup group;
};

const TmPropInfo* tm_prop_info(int number);
int tm_value_of(const TmPropInfo& info, std::optional<std::string_view> stored);
// Nothing for a value that the table has no name for.
std::optional<std::string> tm_text_of(const TmPropInfo& info, int value);

bool tm_prop_is_structural(int number);
bool tm_prop_is_many_valued(int number);
// Whether a set may proceed on the object; null for the direct sm_tm_prop_set family.
bool tm_prop_settable(int number, const object_rec* object);

// The getter of the read-only rows of widgets, links and screens.
int tm_computed_get(prop_request_rec& request);
// The navigation rows of table views, and the application's settings with its navigation rows.
void tm_navigation_rows(std::vector<PropRow>& rows);
void tm_application_rows(std::vector<PropRow>& rows);
// Answers a navigation property for a table view.
int tm_navigation_answer(prop_request_rec& request, table_view_rec& view);
// Whether a navigation property takes an occurrence from 1 (the others are counts and single values).
bool tm_navigation_is_iterated(int number);
int tm_prop_item_count(ItemCountQuery query, prop_request_rec& request);

}  // namespace kov
