// The marks and bars that show that a field holds more than can be seen.
#pragma once

#include <cstdint>

namespace kov {

struct element_rec;
struct field_rec;

// The bits of an element's shift indicator and of a column's scroll mark: whether there is a mark on that side, and
// whether it points to more data.
inline constexpr std::uint8_t mark_at_start = 0x10;
inline constexpr std::uint8_t mark_at_end = 0x20;
inline constexpr std::uint8_t more_at_start = 0x01;
inline constexpr std::uint8_t more_at_end = 0x02;

// Marks the element for redisplay and brings the scroll indicators of its array, and of the arrays that scroll with it,
// up to date.
void fld_mark_redisplay(element_rec& element);
// The same for the element's own array alone, when nothing moved the arrays that scroll with it.
void fld_mark_array_redisplay(element_rec& element);

void fld_update_shift_indicators(field_rec& field);

}  // namespace kov
