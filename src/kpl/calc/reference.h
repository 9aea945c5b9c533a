// What an expression says about a target, before anything is looked up. ref_from_parse resolves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kov {

// A longer name is consumed whole and cut.
constexpr std::size_t max_kpl_name_length = 31;

enum class Subscript : std::uint8_t {
    none,
    one,  // a[3], or the first of a[3..5]
    all,  // a[]
};

enum class Qualifier : std::uint8_t {
    none,
    screen_name,    // a@name
    window_number,  // a@#2, a@#-1
    any_screen,     // a@*
    ldb_name,       // a@@name
    any_ldb,        // a@@*
};

struct calc_ref_rec {
    static constexpr int open_range_end = std::numeric_limits<std::int32_t>::max();
    static constexpr int to_the_end = -1;
    static constexpr int all_indexes = -1;

    // The target is one of these three. An object id replaces the name or number that it was found from.
    std::string name;                 // with its "@" when it has one
    std::optional<int> field_number;  // #3; a relative number is already counted from its field
    int object_id = 0;

    Subscript subscript = Subscript::none;
    bool by_element = false;  // [[ ]]: the subscript counts onscreen elements, not occurrences
    int subscript_number = 0;
    int range_end = 0;  // 0 none

    int substring_start = 0;   // from 1; 0 none
    int substring_length = 0;  // or to_the_end, which calc_eval_reference stores as 0

    Qualifier qualifier = Qualifier::none;
    std::string qualifier_name;
    int window_number = 0;

    int property_id = 0;     // 0 none
    int property_index = 0;  // 0 none, or all_indexes

    bool has_substring() const { return substring_start > 0; }
};

}  // namespace kov
