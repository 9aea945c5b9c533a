#include "px/forms/splitters.h"

#include "menus/splitters/panes.h"
#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_hook.h"
#include "px/forms/sync.h"
#include "px/opcodes.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

splitter_rec* top_splitter(const object_rec& screen) {
    const splitter_list_rec* list = attr_find<splitter_list_rec>(screen);
    return list && !list->splitters.empty() ? list->splitters.front().get() : nullptr;
}

void discard_record(splitter_rec& splitter, px_splitter_rec& record, bool window_goes_by_itself) {
    if (!window_goes_by_itself) px_send(PX_OP_SPLITTER_DESTROY_EXT, 0, record);
    attr_remove<px_splitter_rec>(splitter);
}

int create_windows(px_form_rec& form, splitter_rec& splitter) {
    if (attr_find<px_splitter_rec>(splitter)) return px_ok;
    px_splitter_rec& record = attr_get_or_add<px_splitter_rec>(splitter);
    record.splitter = &splitter;
    record.form = &form;
    const int made =
        px_send(PX_OP_SPLITTER_CREATE_EXT, 0, record) != px_ok ? px_failed : px_send(PX_OP_SPLITTER_CREATE, 0, record);
    if (made < 0) {
        discard_record(splitter, record, false);
        return made;
    }
    for (const auto& pane : splitter.panes) {
        const int nested = pane->nested ? create_windows(form, *pane->nested) : px_ok;
        if (nested < 0) return nested;
    }
    px_form_registry_add(form, FormRequest::geometry);
    return px_ok;
}

void destroy_windows(splitter_rec& splitter, bool closing) {
    for (const auto& pane : splitter.panes) {
        if (pane->nested) destroy_windows(*pane->nested, closing);
    }
    if (px_splitter_rec* record = attr_find<px_splitter_rec>(splitter)) {
        px_send(PX_OP_SPLITTER_DESTROY, closing, record);
        discard_record(splitter, *record, closing);
    }
}

int send_for_record(Opcode<px_splitter_rec> opcode, const object_rec& splitter) {
    px_splitter_rec* record = attr_find<px_splitter_rec>(splitter);
    return record ? px_send(opcode, 0, record) : px_failed;
}

// The topmost window in a pane of the screen, at any depth; px_failed when there is none.
int activate_in_place(screen_rec*& screen) {
    screen_rec* active = screen ? splitter_active_window(*screen) : nullptr;
    if (!active) return px_failed;
    screen = active;
    return px_ok;
}

int handle_splitter_event(int code, int value, void* data) {
    const auto event = static_cast<SplitterEvent>(code);
    if (event == SplitterEvent::activate_in_place) return activate_in_place(*static_cast<screen_rec**>(data));
    object_rec& object = *static_cast<object_rec*>(data);
    px_form_rec* form = px_form_of_object(&object);
    splitter_rec* splitter =
        object.kind == ObjectKind::screen ? top_splitter(object) : object_cast<splitter_rec>(&object);
    if (event == SplitterEvent::locate_object) return px_send(PX_OP_SPLITTER_GET_PANE, 0, object);
    if (!splitter) return px_ok;
    switch (event) {
        case SplitterEvent::form_created: return form ? create_windows(*form, *splitter) : px_failed;
        case SplitterEvent::created: return form && form->is_live() ? create_windows(*form, *splitter) : px_ok;
        case SplitterEvent::form_geometry: return px_send(PX_OP_SPLITTER_RECALC, 0, form);
        case SplitterEvent::read_sizes: return send_for_record(PX_OP_SPLITTER_GET_SIZES, object);
        case SplitterEvent::apply_sizes: return send_for_record(PX_OP_SPLITTER_SET_SIZES, object);
        default: destroy_windows(*splitter, value != 0); return px_ok;
    }
}

}  // namespace

// The toolbar library calls the hook too, from its own module.
void px_install_widget_handler() { splitter_hook_install(rt_guarded<handle_splitter_event, px_failed>); }

}  // namespace kov
