#include "px/forms/sync.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "menus/splitters/panes.h"
#include "menus/splitters/splitter_hook.h"
#include "px/fields/array.h"
#include "px/fields/caret.h"
#include "px/fields/field_updates.h"
#include "px/forms/form_window.h"
#include "px/forms/show_area.h"
#include "px/forms/window_geometry.h"
#include "px/layout/form_layout.h"
#include "px/layout/form_size.h"
#include "px/menus/bars.h"
#include "px/opcodes.h"
#include "px/services/message_dialog.h"
#include "px/widgets/label.h"
#include "px/widgets/widget.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr std::size_t request_count = static_cast<std::size_t>(FormRequest::destroy) + 1;

// Carrying out one request can raise an earlier one. What is still pending after these rounds waits for the next
// synchronisation, so that a window system that answers every change with another cannot hold the program up.
constexpr int most_rounds = 4;

using FormList = std::deque<std::shared_ptr<px_form_rec>>;
using Registry = std::array<FormList, request_count>;

Registry& registry() { return immortal<Registry>(); }
FormList& list_of(FormRequest request) { return registry()[static_cast<std::size_t>(request)]; }

struct PlainChange {
    FormChange change;
    Opcode<px_form_rec> opcode;
};

constexpr PlainChange plain_changes[] = {
    {FormChange::style, PX_OP_FORM_STYLE},   {FormChange::wallpaper, PX_OP_FORM_WALLPAPER},
    {FormChange::look, PX_OP_FORM_3D},       {FormChange::title, PX_OP_FORM_TITLE},
    {FormChange::cursor, PX_OP_FORM_CURSOR}, {FormChange::icon, PX_OP_FORM_ICON},
};

bool take_change(px_form_rec& form, Flags<FormChange> changes) {
    const bool pending = form.changes.has(changes);
    form.changes.clear(changes);
    return pending;
}

void rebuild_if_needed(px_form_rec& form) {
    if (!form.changes.has({FormChange::font, FormChange::widgets})) return;
    // The pending geometry was worked out for the old cell.
    if (form.geometry) return px_form_changed(form);
    const bool font_changed = take_change(form, FormChange::font);
    form.changes.clear(FormChange::widgets);
    px_form_rebuild_widgets(form, font_changed);
}

void apply_window_changes(px_form_rec& form) {
    if (take_change(form, FormChange::colors)) {
        px_send(PX_OP_FORM_COLORS, 0, form);
        px_send(PX_OP_FORM_LOOK_CHANGED, 0, form.screen);
    }
    if (take_change(form, FormChange::position)) px_form_move_to_recorded_position(form);
    for (const PlainChange& row : plain_changes) {
        if (take_change(form, row.change)) px_send(row.opcode, 0, form);
    }
}

void apply_object_changes(px_form_rec& form) {
    bool grew = px_form_flush_widgets(form);
    px_form_apply_widgets(form);
    grew |= px_form_flush_labels(form);
    px_field_apply_changes(form);
    px_form_apply_labels(form);
    grew |= px_form_flush_arrays(form);
    if (grew) form.changes.set({FormChange::contents_size, FormChange::layout});
    if (take_change(form, FormChange::layout)) px_form_layout(form);
    px_form_show_new_arrays(form);
    // New windows have asked their tab controls to put them in order.
    px_form_apply_widgets(form);
}

void place_window(px_form_rec& form) {
    call_splitter_hook(SplitterEvent::form_geometry, 0, *form.screen);
    px_form_apply_geometry(form);
    px_form_fit_bars(form);
}

void run_callbacks(px_form_rec& form) {
    for (const auto callback : std::exchange(form.callbacks, {})) {
        if (form.is_live()) callback(form);
    }
}

void show_window(px_form_rec& form) {
    px_send(PX_OP_FORM_SHOW, 0, form);
    form.flags.clear(FormFlag::held_hidden);
}

bool lies_in_panes_of(const px_form_rec& pane, const px_form_rec& form) {
    return &pane != &form && pane.has(FormFlag::in_pane) && pane.screen && form.screen &&
           &splitter_top_screen(*pane.screen) == form.screen;
}

// The screens waiting to show in the window's panes are shown first, while it is still hidden, so that they come into
// view with it, drawn in its picture, rather than each on its own a moment after it. Each is found anew and taken out
// of the list before it is shown: showing a window runs window procedures, which may ask for others to be shown or
// hidden meanwhile. Each shows once here; one asked for again waits for the next round.
void show_panes_first(px_form_rec& form) {
    if (form.has(FormFlag::in_pane) || !form.screen) return;
    FormList& waiting = list_of(FormRequest::show);
    std::vector<const px_form_rec*> shown;
    const auto is_next = [&](const std::shared_ptr<px_form_rec>& pane) {
        return lies_in_panes_of(*pane, form) && !pane->has({FormFlag::busy, FormFlag::updating}) &&
               std::ranges::find(shown, pane.get()) == shown.end();
    };
    for (auto entry = std::ranges::find_if(waiting, is_next); entry != waiting.end();
         entry = std::ranges::find_if(waiting, is_next)) {
        const std::shared_ptr<px_form_rec> pane = *entry;
        waiting.erase(entry);
        shown.push_back(pane.get());
        pane->flags.set(FormFlag::busy);
        if (pane->is_live()) show_window(*pane);
        pane->flags.clear(FormFlag::busy);
    }
}

void carry_out(FormRequest request, px_form_rec& form) {
    if (request == FormRequest::create) return px_form_create_window(form);
    if (request == FormRequest::destroy) return px_form_destroy_window(form);
    if (!form.is_live()) return;
    switch (request) {
        case FormRequest::hide: px_send(PX_OP_FORM_HIDE, 0, form); break;
        case FormRequest::update: px_sync_form(form); break;
        case FormRequest::status_line: px_status_apply(form); break;
        case FormRequest::geometry: place_window(form); break;
        case FormRequest::callback: run_callbacks(form); break;
        default:
            show_panes_first(form);
            show_window(form);
            break;
    }
}

// A form opened while the windows were being made, by a window procedure say, is shown once its own window is made.
bool waits_for_its_window(FormRequest request, const px_form_rec& form) {
    return request == FormRequest::show && !form.has({FormFlag::has_window, FormFlag::closed}) &&
           px_form_registry_has(form, FormRequest::create);
}

// The forms that an outer synchronisation is working on stay in the list, and so do those that wait for their window.
// True when anything was done.
bool work_through(FormRequest request) {
    FormList& list = list_of(request);
    bool worked = false;
    for (std::size_t left = list.size(); left > 0 && !list.empty(); --left) {
        const std::shared_ptr<px_form_rec> form = std::move(list.front());
        list.pop_front();
        if (form->has({FormFlag::busy, FormFlag::updating}) || waits_for_its_window(request, *form)) {
            list.push_back(form);
            continue;
        }
        form->flags.set(FormFlag::busy);
        carry_out(request, *form);
        form->flags.clear(FormFlag::busy);
        worked = true;
    }
    return worked;
}

bool work_one_round() {
    bool worked = false;
    for (std::size_t request = 0; request < request_count; ++request) {
        worked |= work_through(static_cast<FormRequest>(request));
    }
    return worked;
}

}  // namespace

bool px_form_registry_has(const px_form_rec& form, FormRequest request) {
    const FormList& list = list_of(request);
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == &form; });
}

void px_form_registry_add(px_form_rec& form, FormRequest request) {
    if (!px_form_registry_has(form, request)) list_of(request).push_back(form.shared_from_this());
}

void px_form_registry_remove(px_form_rec& form, FormRequest request) {
    std::erase(list_of(request), form.shared_from_this());
}

void px_form_changed(px_form_rec& form, Flags<FormChange> changes) {
    form.changes.set(changes);
    px_form_registry_add(form, FormRequest::update);
}

int px_form_queue_new(object_rec& object, ObjectQueue px_form_rec::*queue) {
    px_form_rec* form = px_form_of_object(&object);
    if (!form) return px_no_object;
    if (!form->is_live()) return px_ok;
    (form->*queue).add(object);
    px_form_changed(*form);
    return px_ok;
}

void px_form_relayout(px_form_rec& form) {
    form.flags.clear(FormFlag::laid_out);
    px_form_changed(form, FormChange::layout);
}

void px_sync_form(px_form_rec& form) {
    if (!form.is_live()) return;
    const std::shared_ptr<px_form_rec> keep_alive = form.shared_from_this();
    px_send(PX_OP_FORM_SUSPEND_DRAWING, true, form);
    form.flags.set(FormFlag::updating);
    for (const auto step : {rebuild_if_needed, apply_window_changes, apply_object_changes}) {
        if (form.is_live()) step(form);
    }
    px_send(PX_OP_FORM_SUSPEND_DRAWING, false, form);
    form.flags.clear(FormFlag::updating);
}

void px_sync() {
    for (int round = 0; round < most_rounds && work_one_round(); ++round) {
    }
    px_menu_sync();
    px_send(PX_OP_TOOLBAR_SYNC);
    px_status_apply_global();
    px_message_sync();
    px_caret_activate_window();
    px_show_area_sync();
    px_caret_update();
}

void px_forms_finish() {
    work_through(FormRequest::destroy);
    for (FormList& list : registry()) list.clear();
}

void px_flush() {
    do {
        px_sync();
    } while (px_send(PX_OP_PROCESS_MESSAGES, false) != 0);
}

void px_flush_display() {
    px_sync();
    px_send(PX_OP_FLUSH, 0, px_form_of_object(stack_top));
    // The keys typed are left to whatever reads keys next, which may be a dialog that is about to open.
    while (px_send(PX_OP_PROCESS_MESSAGES_LEAVING_KEYS) > 0) px_sync();
}

}  // namespace kov
