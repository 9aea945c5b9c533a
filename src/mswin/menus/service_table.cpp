#include "mswin/menus/service_table.h"

#include <string>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/fields.h>
#include <kov/memory.h>
#include <kov/menus.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "fields/text_edits.h"
#include "menus/splitters/panes.h"
#include "mswin/context.h"
#include "mswin/pictures/picture.h"
#include "mswin/screens/screen_window.h"
#include "objects/presentation.h"
#include "objects/report_hook.h"
#include "px/fields/caret.h"
#include "px/forms/splitters.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "px/settings/units.h"
#include "px/setup.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/qz/stream.h"
#include "runtime/run_mode.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

HostContext host_context{.flags = [] { return mw_context().flags.bits(); }};

// The library copies a text before it asks for the next.
const char* lend(std::string_view text) {
    struct Lent {
        std::string text;
    };
    return (immortal<Lent>().text = text).c_str();
}

const char* get_size_item(const object_rec* splitter, PaneSizeItem item, int index) {
    const auto size = scr_item_get_sub(splitter->items, static_cast<ItemCode>(item), static_cast<std::uint8_t>(index));
    return size ? lend(size->text()) : nullptr;
}

void set_size_item(object_rec* splitter, PaneSizeItem item, int index, const char* text) {
    splitter->items.set_sub_text(static_cast<ItemCode>(item), static_cast<std::uint8_t>(index), text);
}

HostSize parse_size(const char* text) {
    const Measure measure = px_parse_size(text);
    return {measure.value, static_cast<int>(measure.unit)};
}

int size_to_pixels(px_form_rec* form, HostSize size, bool vertical) {
    const Measure measure{size.value, static_cast<Unit>(size.unit)};
    return px_size_to_pixels(*form, measure, vertical ? Axis::vertical : Axis::horizontal).value_or(-1);
}

int write_bytes(KFILE& stream, const char* bytes, int size) {
    return qz_write(stream, {bytes, static_cast<std::size_t>(size)});
}

void destroy_screen_window(px_form_rec* form) {
    if (mw_screen_window_rec* record = mw_screen_window(form)) mw_form_destroy_window(*record);
}

}  // namespace

constinit ServiceTable runtime_service_table{
    .close_screen = sm_close_screen,
    .free_reported = mem_free,
    .allocate_or_report = mem_alloc_or_report,
    .free = sm_ffree,
    .allocate = sm_fmalloc,
    .find_attribute = mw_splitter_attribute,
    .has_presentation_flag = [](const object_rec* object,
                                int flag) { return scr_px_flag_value(*object, static_cast<PxFlag>(flag)); },
    .get_size_item = get_size_item,
    .put_field = sm_i_putfield,
    .input = sm_input,

    .stream_error = qz_error,
    .read_byte = qz_read_byte,
    .read_u16 = qz_read_u16be,
    .read_i16 = qz_read_i16be,
    .write_byte = qz_write_byte,
    .write_u16 = qz_write_u16be,
    .read = qz_read,
    .write = write_bytes,

    .change_item = sm_n_mnitem_change,
    .create_item = sm_n_mnitem_create,
    .delete_item = sm_n_mnitem_delete,
    .get_int = sm_prop_get_int,
    .get_item_int = sm_prop_get_x_int,
    .get_item_text = sm_prop_get_x_str,
    .object_id = sm_prop_id,
    .set_item_int = sm_prop_set_x_int,
    .open_at_cursor = sm_r_at_cur,
    .set_size_item = set_size_item,
    .shrink_to_fit = sm_shrink_to_fit,

    .top_screen = &current_screen,
    .opening_system_screen = &scr_internal_open,
    .in_tool_mode = [] { return !rt_busy_flags.empty(); },
    .active_pane_screen = [](const screen_rec* screen) { return splitter_active_window(*screen); },
    .display_hook = &display_hook,
    .has_report_writer = [] { return rw_event_hook != nullptr; },

    .screens_in_one_group = px_screens_in_one_group,
    .current_screen = [] { return current_screen; },
    .screen_is_hidden = px_screen_is_hidden,
    .output_text = [](const char* text) { return lend(fld_translate_chars(text)); },
    .size_to_pixels = size_to_pixels,
    .install_widget_handler = px_install_widget_handler,
    .form_of_screen = [](const screen_rec* screen) { return px_form_of_object(screen); },
    .cell_size =
        [](const px_form_rec* form) {
            return SIZE{form->cell.width, form->cell.height};
        },
    .reset_focus = px_focus_reset,
    .parse_size = parse_size,
    .queue_goto_screen = px_pkt_goto_form,
    .queue_key = px_inq_put,
    .request_geometry = [](px_form_rec* form) { px_form_registry_add(*form, FormRequest::geometry); },

    .destroy_screen_window = destroy_screen_window,
    .release_picture = mw_picture_release,
    .picture_size = mw_picture_get_size,
    .window_screen = mw_window_screen,
    .in_mdi_client = mw_is_mdi_child,
    .load_picture = [](const char* name) { return mw_picture_load(name, PictureColors::button).release(); },
    .draw_picture = mw_picture_draw,
    .context = &host_context,
};

void mw_service_table_update_context() {
    host_context.instance = mw_context().instance;
    host_context.frame = mw_context().frame_wnd;
}

}  // namespace kov
