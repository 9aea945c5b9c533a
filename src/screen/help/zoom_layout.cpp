#include "screen/help/zoom_layout.h"

#include <algorithm>
#include <memory>
#include <string>

#include <kov/keys.h>
#include <kov/options.h>

#include "menus/arrays/scroll_rec.h"
#include "menus/menu/character_menus.h"
#include "objects/options.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/qz/stream.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/video.h"
#include "screen/display/display.h"
#include "screen/file/screen_writer.h"
#include "screen/input/selection_keys.h"
#include "screen/objects/array_elements.h"
#include "screen/properties/rebuild.h"
#include "screen/windows/open_options.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_open.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr std::string_view zoom_screen_name = "Zoom Form";
constexpr std::string_view button_text = "  Done  ";
constexpr int button_width = static_cast<int>(button_text.size());
constexpr int left_margin = 2;
// The border, the button and the line above it.
constexpr int frame_lines = 4;
constexpr int frame_columns = 4;

// The bits of the options ZM_SH_OPTIONS and ZM_SC_OPTIONS.
enum class ZoomMode { whole_length = 1, occurrences = 8, partners = ZM_PARALLEL };

ScreenSize largest_window() {
    constexpr ScreenSize usual_desktop{30, 80};
    if (option(ZM_DISPLAY) != 0) return {max_screen_size, max_screen_size};
    const bool unbounded = display_hook && display_state.columns == max_screen_size;
    const ScreenSize display =
        unbounded ? usual_desktop : ScreenSize{display_state.usable_lines, display_state.columns};
    return {display.lines - menu_char_reserved_lines(), display.columns};
}

int marker_width(const field_rec& field) {
    const auto choice = field.group ? scr_item_scan(field.group->items, ItemCode::group_choice) : std::nullopt;
    return choice ? choice->byte(0) : 0;
}

// By the maximum as set: an array that shows more rows than that shows all it holds.
Flags<ZoomMode> occurrence_mode(const field_rec& field) {
    const scroll_rec& scroll = *field.scroll;
    if (option(ZM_SC_OPTIONS) == 0 || scroll.page_step == 0 || scroll.asked_maximum < scroll.rows() || field.grid) {
        return {};
    }
    if ((option(ZM_SC_OPTIONS) & ZM_PARALLEL) != 0 && scroll.ring_next != &scroll) {
        return {ZoomMode::occurrences, ZoomMode::partners};
    }
    return scroll.asked_maximum != scroll.rows() ? ZoomMode::occurrences : Flags<ZoomMode>();
}

Flags<ZoomMode> zoom_mode(const field_rec& field, int shown_length, bool from_zoom_window, int largest_width) {
    Flags<ZoomMode> mode = from_zoom_window ? Flags<ZoomMode>() : occurrence_mode(field);
    if (field.data_length() <= shown_length || shown_length + marker_width(field) >= largest_width - frame_columns)
        return mode;
    if ((option(ZM_SC_OPTIONS) & ZM_1STEP) != 0) mode.set(ZoomMode::whole_length);
    return mode.empty() ? Flags<ZoomMode>::from_bits(option(ZM_SH_OPTIONS)) : mode;
}

int width_of(const std::vector<field_rec*>& fields, bool whole_length) {
    constexpr int narrow_frame = 3;
    constexpr int wide_frame = 5;
    int width = video_setup().wide_borders ? wide_frame : narrow_frame;
    for (const field_rec* field : fields)
        width += (whole_length ? field->data_length() : field->length) + marker_width(*field) + 1;
    return width;
}

std::vector<field_rec*> with_partners(field_rec& field) {
    std::vector<field_rec*> fields;
    for (const scroll_rec* member : scrl_ring(*field.scroll)) fields.push_back(member->field);
    std::sort(fields.begin(), fields.end(),
              [](const field_rec* a, const field_rec* b) { return a->number() < b->number(); });
    return fields;
}

void plan_rows(ZoomLayout& layout, const field_rec& field, int largest_lines) {
    const int wanted = field.grid ? 1 : field.scroll->asked_maximum;
    // An array that still scrolls needs a line above it for its mark.
    const bool scrolls = wanted > largest_lines - frame_lines;
    layout.first_line = scrolls ? 2 : 1;
    layout.rows = scrolls ? std::max(1, largest_lines - frame_lines - 1) : wanted;
    layout.button_line = layout.first_line + layout.rows + 1;
    layout.lines = layout.button_line + 2;
}

// The room beyond the onscreen lengths goes to the zoomed field, unless there is enough to show everything.
void plan_columns(ZoomLayout& layout, const std::vector<field_rec*>& fields, const field_rec& zoomed, bool whole_length,
                  int largest_width) {
    int spare = std::max(0, largest_width - width_of(fields, false));
    int column = left_margin;
    for (field_rec* field : fields) {
        const int extra = whole_length || field == &zoomed ? std::min(spare, field->data_length() - field->length) : 0;
        spare -= extra;
        const int length = std::max(1, std::min(field->length + extra, largest_width - column - left_margin));
        layout.arrays.push_back({field, column, length});
        column += length + marker_width(*field) + 1;
    }
    column = std::max(column, left_margin + button_width + 1);
    layout.button_column = column - button_width - 1;
    layout.columns = std::min(column + width_of({}, false) - left_margin, max_screen_size);
}

bool is_copied(const item_rec& item, const field_rec& original, const field_rec& copy) {
    constexpr ItemCode shaping_items[] = {
        ItemCode::system_date_format, ItemCode::null_edit,      ItemCode::group_choice,     ItemCode::mnemonic,
        ItemCode::idle_timeout,       ItemCode::font,           ItemCode::foreground_color, ItemCode::background_color,
        ItemCode::justification,      ItemCode::echo_character, ItemCode::edit_mask,        ItemCode::field_pattern};
    if (item.code != ItemCode::presentation) {
        return std::find(std::begin(shaping_items), std::end(shaping_items), item.code) != std::end(shaping_items);
    }
    const bool one_window =
        original.widget_kind == WidgetKind::list_box || original.widget_kind == WidgetKind::multiline_text;
    switch (static_cast<PxSetting>(item.byte(0))) {
        case PxSetting::start_column:
        case PxSetting::start_row: return false;
        case PxSetting::height: return !one_window || copy.element_count() == original.element_count();
        case PxSetting::width: return copy.length == original.length;
        default: return true;
    }
}

field_rec& add_field(screen_rec& window, const ArrayTemplate& shape) {
    return *window.fields.emplace_back(scr_create_array_elements(window, shape));
}

scroll_rec& add_array(screen_rec& window, const ZoomLayout& layout, const ZoomColumn& place) {
    const field_rec& original = *place.original;
    ArrayTemplate shape = scr_array_template(original);
    shape.line = layout.first_line;
    shape.column = place.column;
    shape.line_step = 1;
    shape.column_step = 0;
    shape.element_count = layout.rows;
    shape.length = place.length;
    if (original.data_length() <= place.length) {
        shape.shift.reset();
    } else if (!shape.shift) {
        shape.shift = {
            .full_length = original.length, .increment = 1, .flags = shift_rec::inside_bar, .indicators = {}};
    }

    field_rec& array = add_field(window, shape);
    for (const item_rec item : original.items) {
        if (is_copied(item, original, array)) array.items.append(item.code, item.data);
    }
    scroll_rec& scroll = attr_insert(array, std::make_unique<scroll_rec>(array));
    array.scroll = &scroll;
    scroll.store = original.scroll->store;
    scroll.attribute_template = original.scroll->attribute_template;
    // All that the shared store holds, which is more than the window's rows while the array shows more than its
    // maximum: a smaller maximum would cut the store.
    scroll.maximum = original.scroll->maximum;
    scroll.asked_maximum = original.scroll->asked_maximum;
    scroll.page_step = original.scroll->page_step;
    scroll.first_shown = std::max(1, std::min(original.scroll->first_shown, scroll.maximum - layout.rows + 1));
    scroll.flags = original.scroll->flags;
    scroll.flags.set(ScrollFlag::no_marks, original.grid != nullptr);
    return scroll;
}

// The form that every zoom window is made from. Its one field, the button that closes the window, stays below the
// arrays that are placed on it.
std::string make_zoom_form_image() {
    auto form = std::make_unique<screen_rec>();
    form->lines = static_cast<uint8_t>(frame_lines);
    form->columns = static_cast<uint8_t>(button_width + 2 * left_margin);
    form->flags.set(ScreenFlag::dialog);

    ArrayTemplate shape;
    shape.line = 1;
    shape.column = left_margin;
    shape.element_count = 1;
    shape.length = button_width;
    shape.widget_kind = WidgetKind::push_button;
    field_rec& button = add_field(*form, shape);
    button.first().data = button_text;
    inp_set_return_key(button, EXIT);
    obj_screen_rebuild(*form);

    const Stream image = qz_mem_create();
    if (scr_write_screen_file(*form, *image) != 0) return {};
    return qz_contents(*image).value_or("");
}

std::string_view zoom_form_image() {
    static const std::string image = make_zoom_form_image();
    return image;
}

// Gives the form opened from the image the size and look of this zoom window.
void shape_window(screen_rec& window, const ZoomLayout& layout, const screen_rec& zoomed_screen, OpenPlace place) {
    window.lines = static_cast<uint8_t>(layout.lines);
    window.columns = static_cast<uint8_t>(layout.columns);
    window.attribute = zoomed_screen.attribute;
    for (const ItemCode code : {ItemCode::background_color, ItemCode::font}) {
        if (const std::optional<item_rec> item = scr_item_scan(zoomed_screen.items, code))
            scr_item_set(window.items, code, item->data);
    }
    if (option(ZW_BORDSTYLE) != NOBORDER) {
        window.style =
            Flags<ScreenStyle>::from_bits(static_cast<uint8_t>(option(ZW_BORDSTYLE))) & ScreenStyle::border_style_mask;
        window.style.set({ScreenStyle::border, ScreenStyle::system_menu});
        window.window_attribute = static_cast<DisplayAttribute>(option(ZW_BORDATT));
    }
    win_set_viewport(window, {.line = place.line, .column = place.column});
    win_clear_area(window);
}

// The form's own field goes after the arrays, at the foot of the window.
void place_button(screen_rec& window, const ZoomLayout& layout) {
    std::rotate(window.fields.begin(), window.fields.begin() + 1, window.fields.end());
    field_rec& button = *window.fields.back();
    for (element_rec& element : button.elements) {
        element.line = static_cast<uint8_t>(layout.button_line);
        element.column = static_cast<uint8_t>(layout.button_column);
        element.attribute = element.file_attribute = display_hook ? window.attribute : window.attribute | REVERSE;
    }
}

}  // namespace

std::optional<ZoomLayout> zoom_plan(field_rec& field, int shown_length, bool from_zoom_window) {
    const ScreenSize largest = largest_window();
    const Flags<ZoomMode> mode = zoom_mode(field, shown_length, from_zoom_window, largest.columns);
    if (mode.empty()) return std::nullopt;

    std::vector<field_rec*> fields{&field};
    if (mode.has(ZoomMode::partners) && !from_zoom_window && !field.grid) fields = with_partners(field);
    if (width_of(fields, false) > largest.columns) fields = {&field};

    ZoomLayout layout;
    plan_rows(layout, field, largest.lines);
    plan_columns(layout, fields, field, mode.has(ZoomMode::whole_length) || width_of(fields, true) <= largest.columns,
                 largest.columns);
    return layout;
}

screen_rec* zoom_open_window(const ZoomLayout& layout, const screen_rec& zoomed_screen) {
    const ScopedValue internal(scr_internal_open, true);
    const ScopedValue plain_window(win_open_options, {});
    const OpenPlace place = win_cursor_position();
    if (win_open_image(zoom_form_image(), zoom_screen_name, place) != 0 || !current_screen) return nullptr;
    screen_rec& window = *current_screen;
    if (window.name != zoom_screen_name || window.field_count() != 1) {
        win_close_one();
        return nullptr;
    }
    shape_window(window, layout, zoomed_screen, place);

    scroll_rec* previous = nullptr;
    for (const ZoomColumn& column : layout.arrays) {
        scroll_rec& scroll = add_array(window, layout, column);
        if (previous) scrl_ring_join(scroll, *previous);
        previous = &scroll;
    }
    place_button(window, layout);
    obj_screen_rebuild(window);
    return &window;
}

}  // namespace kov
