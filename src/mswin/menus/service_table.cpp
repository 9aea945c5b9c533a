#include "mswin/menus/service_table.h"

#include <cerrno>
#include <optional>
#include <string>
#include <type_traits>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/fields.h>
#include <kov/memory.h>
#include <kov/menus.h>
#include <kov/properties.h>
#include <kov/screens.h>

#include "fields/text_edits.h"
#include "menus/splitters/panes.h"
#include "menus/splitters/splitter_hook.h"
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
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/qz/stream.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// The library copies a text before it asks for the next.
const char* lend(std::string_view text) {
    struct Lent {
        std::string text;
    };
    return (immortal<Lent>().text = text).c_str();
}

const char* get_size_item(const object_rec* splitter, int item, int index, int /*zero*/) {
    const auto size = scr_item_get_sub(splitter->items, static_cast<ItemCode>(item), static_cast<std::uint8_t>(index));
    return size ? lend(size->text()) : nullptr;
}

// An object's items stay where they are, so the address that the library keeps holds.
void set_size_item(object_rec** splitter, int item, int index, const char* text, int /*zero*/) {
    (*splitter)->items.set_sub_text(static_cast<ItemCode>(item), static_cast<std::uint8_t>(index), text);
}

const char* output_text(int direction, const char* text) {
    return direction == KOVMFC_TEXT_FOR_DISPLAY ? lend(fld_translate_chars(text)) : text;
}

// A write that ran out of memory leaves the stream failed, as the library looks at its error once it has written all.
template <typename Write>
int write_to(KFILE* stream, Write write) {
    const int result = rt_boundary(-1, [&] { return write(*stream); });
    if (result < 0 && stream->error == 0) stream->error = ENOMEM;
    return result;
}

int has_presentation_flag(const object_rec* object, int flag) {
    return scr_px_flag_value(*object, static_cast<PxFlag>(flag));
}

int write_byte(KFILE* stream, int value) {
    return write_to(stream, [&](KFILE& to) { return qz_write_byte(to, value); });
}

int write_u16(KFILE* stream, int value) {
    return write_to(stream, [&](KFILE& to) { return qz_write_u16be(to, value); });
}

int write_bytes(KFILE* stream, const char* bytes, int size) {
    return write_to(stream, [&](KFILE& to) { return qz_write(to, {bytes, static_cast<std::size_t>(size)}); });
}

void parse_size(px_size_rec* size, const char* text) {
    const Measure measure = px_parse_size(text_view(text));
    *size = {measure.value, static_cast<int>(measure.unit)};
}

int size_to_pixels(px_form_rec* form, int, int, const px_size_rec* size, int vertical, int* pixels) {
    const Measure measure{size->value, static_cast<Unit>(size->unit)};
    const std::optional<int> result = px_size_to_pixels(*form, measure, vertical ? Axis::vertical : Axis::horizontal);
    if (!result) return -1;
    *pixels = *result;
    return 0;
}

void queue_goto_screen(const screen_rec* screen) { px_pkt_goto_form(*screen); }

int queue_key(int key) {
    px_inq_put(key);
    return 0;
}

int register_form(px_form_rec* form, int registry) {
    if (registry == KOVMFC_REGISTRY_GEOMETRY) px_form_registry_add(*form, FormRequest::geometry);
    return 0;
}

picture_rec* load_picture(const char* name, int colors) {
    const PictureColors wanted = colors == KOVMFC_PICTURE_BUTTON_COLORS ? PictureColors::button : PictureColors::own;
    return mw_picture_load(text_view(name), wanted).release();
}

void draw_picture(HDC dc, int, const RECT* target, const picture_rec* picture) {
    mw_picture_draw(dc, nullptr, *target, *picture);
}

void destroy_screen_window(px_form_rec* form) {
    if (mw_screen_window_rec* record = mw_screen_window(form)) mw_form_destroy_window(*record);
}

// The widget hook and the report writer's hook, as the table holds them.
using TableHook = int (*)(int, int, void*);
static_assert(std::is_same_v<SplitterHook, TableHook>);
const TableHook* report_hook_slot() {
    static_assert(sizeof(ReportHook) == sizeof(TableHook));
    return reinterpret_cast<const TableHook*>(&rw_event_hook);  // only ever tested for null
}

// The library's notices reach the presentation inside a boundary of their own; the run-time's own callers of the
// display hook let a failure go on to theirs.
int notify_display(unsigned code, int argument, void* data) {
    return display_hook ? display_hook(code, argument, data) : 0;
}
constinit const DisplayHook library_display_hook = rt_guarded<notify_display, -1>;

// The run-time's busy flags are the int that the table calls its mode.
const int* mode_flag() {
    static_assert(sizeof(rt_busy_flags) == sizeof(int) && std::is_standard_layout_v<decltype(rt_busy_flags)>);
    return reinterpret_cast<const int*>(&rt_busy_flags);
}

}  // namespace

// The library is another module, which no exception may unwind into (on 32 bits each module has its own unwinder):
// every service runs inside a boundary, and one that runs out of memory answers its failure instead, a null or -1,
// which fails the library's call.
constinit runtime_service_table mw_service_table{
    .close_screen = sm_close_screen,
    .free_reported = rt_guarded<mem_free>,
    .allocate_or_report = rt_guarded<mem_alloc_or_report, nullptr>,
    .free = sm_ffree,
    .allocate = sm_fmalloc,
    .find_attribute = rt_guarded<mw_splitter_attribute, nullptr>,
    .has_presentation_flag = rt_guarded<has_presentation_flag>,
    .get_size_item = rt_guarded<get_size_item, nullptr>,
    .put_field = sm_i_putfield,
    .input = sm_input,

    .stream_error = rt_guarded<+[](const KFILE* stream) { return qz_error(*stream); }, -1>,
    .read_byte = rt_guarded<+[](KFILE* stream) { return qz_read_byte(*stream); }, -1>,
    .read_u16 = rt_guarded<+[](KFILE* stream) { return qz_read_u16be(*stream); }, -1>,
    .read_i16 = rt_guarded<+[](KFILE* stream) { return qz_read_i16be(*stream); }, -1>,
    .write_byte = rt_guarded<write_byte, -1>,
    .write_u16 = rt_guarded<write_u16, -1>,
    .read = rt_guarded<+[](KFILE* stream, void* buffer, int size) { return qz_read(*stream, buffer, size); }, -1>,
    .write = rt_guarded<write_bytes, -1>,

    .change_item = sm_n_mnitem_change,
    .create_item = sm_n_mnitem_create,
    .delete_item = sm_n_mnitem_delete,
    .get_int = sm_prop_get_int,
    .get_item_int = sm_prop_get_x_int,
    .get_item_text = sm_prop_get_x_str,
    .object_id = sm_prop_id,
    .set_item_int = sm_prop_set_x_int,
    .open_at_cursor = sm_r_at_cur,
    .set_size_item = rt_guarded<set_size_item>,
    .shrink_to_fit = sm_shrink_to_fit,

    .top_screen = &current_screen,
    .opening_system_screen = &scr_internal_open,
    .mode = nullptr,  // see mw_service_table_update_context
    .widget_hook = &splitter_hook,
    .display_hook = &library_display_hook,
    .report_hook = nullptr,

    .screens_in_one_group = rt_guarded<
        +[](const screen_rec* one, const screen_rec* other) { return int{px_screens_in_one_group(*one, *other)}; }, 0>,
    .current_screen = rt_guarded<+[] { return current_screen; }, nullptr>,
    .screen_is_hidden = rt_guarded<+[](const screen_rec* screen) { return int{px_screen_is_hidden(*screen)}; }, 0>,
    .output_text = rt_guarded<output_text, nullptr>,
    .size_to_pixels = rt_guarded<size_to_pixels, -1>,
    .install_widget_handler = rt_guarded<px_install_widget_handler>,
    .form_of_object = rt_guarded<+[](int, const screen_rec* screen) { return px_form_of_object(screen); }, nullptr>,
    .cell_size = rt_guarded<+[](const px_form_rec* form, unsigned short* width, unsigned short* height) {
        *width = static_cast<unsigned short>(form->cell.width);
        *height = static_cast<unsigned short>(form->cell.height);
    }>,
    .reset_focus = rt_guarded<px_focus_reset>,
    .parse_size = rt_guarded<parse_size>,
    .queue_goto_screen = rt_guarded<queue_goto_screen>,
    .queue_key = rt_guarded<queue_key, -1>,
    .register_form = rt_guarded<register_form, -1>,

    .destroy_screen_window = rt_guarded<destroy_screen_window>,
    .release_picture = rt_guarded<+[](picture_rec* picture, int) { mw_picture_release(picture); }>,
    .picture_size = rt_guarded<+[](const picture_rec* picture, int* width, int* height) {
        const SIZE size = mw_picture_get_size(*picture);
        *width = size.cx;
        *height = size.cy;
    }>,
    .window_object = rt_guarded<+[](int, HWND window) { return mw_window_screen(window); }, nullptr>,
    .in_mdi_client = rt_guarded<+[](HWND window) { return int{mw_is_mdi_child(window)}; }, 0>,
    .load_picture = rt_guarded<load_picture, nullptr>,
    .draw_picture = rt_guarded<draw_picture>,
    .context = nullptr,
    .library = nullptr,
    .tooltips_on = 1,
    .live_toolbars = 0,
    .tooltip_style = 0,
    .tooltip_initial_delay = 0,
    .tooltip_autopop_delay = 0,
};

void mw_service_table_update_context() {
    ShellContext& context = mw_context();
    context.ini_path = context.ini_file.c_str();
    mw_service_table.context = &context;
    mw_service_table.mode = mode_flag();
    mw_service_table.report_hook = report_hook_slot();
}

}  // namespace kov
