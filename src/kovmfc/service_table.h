// All that the toolbar and splitter library knows of its host: the service table, and a few plain records.
#pragma once

#include <cstddef>

#include <kov/toolbar_library.h>

namespace kov {

// Both builds hold the layout that every host fills: 62 pointer-sized slots, with no size word.
inline constexpr std::size_t service_table_slots = 62;

template <typename Member>
constexpr bool is_slot(std::size_t offset, std::size_t slot) {
    return sizeof(Member) == sizeof(void*) && offset == slot * sizeof(void*);
}
#define KOVMFC_SLOT(member, slot) \
    static_assert(is_slot<decltype(runtime_service_table::member)>(offsetof(runtime_service_table, member), slot))
KOVMFC_SLOT(close_screen, 0);
KOVMFC_SLOT(allocate, 4);
KOVMFC_SLOT(stream_error, 10);
KOVMFC_SLOT(change_item, 18);
KOVMFC_SLOT(shrink_to_fit, 28);
KOVMFC_SLOT(top_screen, 29);
KOVMFC_SLOT(opening_system_screen, 30);
KOVMFC_SLOT(mode, 31);
KOVMFC_SLOT(widget_hook, 32);
KOVMFC_SLOT(display_hook, 33);
KOVMFC_SLOT(report_hook, 34);
KOVMFC_SLOT(screens_in_one_group, 35);
KOVMFC_SLOT(size_to_pixels, 39);
KOVMFC_SLOT(register_form, 47);
KOVMFC_SLOT(destroy_screen_window, 48);
KOVMFC_SLOT(draw_picture, 54);
KOVMFC_SLOT(context, 55);
KOVMFC_SLOT(library, 56);
KOVMFC_SLOT(tooltips_on, 57);
KOVMFC_SLOT(tooltip_autopop_delay, 61);
#undef KOVMFC_SLOT
static_assert(sizeof(runtime_service_table) == service_table_slots * sizeof(void*));

// The character cell of a form, in pixels.
inline SIZE form_cell(const runtime_service_table& table, const px_form_rec* form) {
    unsigned short width = 0;
    unsigned short height = 0;
    table.cell_size(form, &width, &height);
    return {width, height};
}

}  // namespace kov
