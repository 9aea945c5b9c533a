// The text of a word-wrapped field and its elements.
#include "menus/wrap/wrap.h"

#include <memory>
#include <new>

#include <kov/cursor.h>

#include "fields/field_info.h"
#include "kpl/functions/registry.h"
#include "menus/arrays/items.h"
#include "menus/wrap/wrap_state.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/run_mode.h"
#include "screen/display/marks.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

WrapState* state_of(const scroll_rec* scroll) {
    if (!scroll || !scroll->store || scroll->store->method != scrl_line_method) return nullptr;
    return static_cast<WrapState*>(scroll->store->state);
}

wrap_store_function choose_store(const field_rec& field) {
    const std::string_view name = field.items.text(ItemCode::wrap_store);
    const installed_function_rec* row = nullptr;
    if (!name.empty() && rt_busy_flags.empty()) row = find_installed_row(HookKind::prototyped, name);
    if (!row || !row->function) row = single_hook(HookKind::word_wrap);
    if (!row || !row->function) return scrl_memory_wrap_store;
    return function_as<int(int, wrap_store_request_rec*)>(row->function);
}

std::unique_ptr<WrapStore> create_store(const scroll_rec& scroll, wrap_store_function function) {
    return WrapStore::create(function, fld_onscreen_length(*scroll.field), scroll.maximum);
}

WrapStyle style_for(const scroll_rec& scroll, bool show_breaks) {
    return {.width = fld_onscreen_length(*scroll.field), .tab_width = option(WWTAB), .show_breaks = show_breaks};
}

void show_lines(scroll_rec& scroll, const WrappedText& text, bool edited) {
    field_rec& field = *scroll.field;
    edited = edited && !(field.owner && field.owner->has(ScreenFlag::newly_read));
    for (element_rec& element : field.elements) {
        const int line = scroll.first_shown + element.index();
        std::string shown = line <= text.line_count() ? text.format(line).text : std::string();
        shown.resize(element.data.size(), ' ');
        // The first element carries the state of the whole text.
        if (edited && (shown != element.data || element.is_first())) {
            element.bits.set(ElementBit::modified);
            element.bits.clear(ElementBit::validated);
        }
        if (shown == element.data) continue;
        element.data = std::move(shown);
        scr_mark_field_changed(element);
    }
}

// The other arrays of the ring keep the items that they use.
void update_counts(scroll_rec& scroll) {
    scroll.last_used = scrl_wrap_used_lines(scroll);
    scroll.flags.set(ScrollFlag::last_used_valid);
    const int needed = std::max(scrl_sync_group_max_items(scroll), scroll.rows());
    if (needed != scroll.item_count) scrl_sync_item_counts(scroll, needed);
}

void refresh(scroll_rec& scroll, bool edited) {
    update_counts(scroll);
    show_lines(scroll, state_of(&scroll)->text, edited);
}

}  // namespace

WrappedText* wrapped_text_of(const scroll_rec* scroll) {
    WrapState* state = state_of(scroll);
    if (!state) return nullptr;
    WrapStyle style = state->text.style();
    if (std::exchange(style.tab_width, option(WWTAB)) != option(WWTAB)) state->text.set_style(style);
    return &state->text;
}

void wrap_announce_write(const scroll_rec& scroll) {
    call_database_hook(DatabaseEvent::text_changing, 1, scroll.field->number(), 1, &scroll.field->first());
}

void wrap_announce_edit(element_rec& element, const TextEdit& edit) {
    if (edit.empty()) return;
    send_notice(PX_EV_FIELD_WRAP_TEXT, 0,
                {.element = &element, .start = edit.start, .end = edit.end, .inserted = edit.inserted});
}

void wrap_finish_edit(scroll_rec& scroll) { refresh(scroll, true); }

int scrl_wrap_install(scroll_rec& scroll) {
    std::unique_ptr<WrapStore> store = create_store(scroll, choose_store(*scroll.field));
    if (!store) return -1;
    try {
        auto state = std::make_unique<WrapState>(WrappedText(std::move(store), style_for(scroll, false)), &scroll);
        scroll.store = std::make_shared<ItemStore>(scrl_line_method, state.get());
        state.release();  // now the item store's, which frees it through the line method
    } catch (const std::bad_alloc&) {
        report_message(SM_MALLOC);
        return -1;
    }
    scroll.item_count = std::max(scroll.last_shown(), scroll.ring_next->item_count);
    refresh(scroll, false);
    return 0;
}

void scrl_wrap_convert_old_fields(screen_rec& screen) {
    for (const std::unique_ptr<field_rec>& field : screen.fields) {
        if (field->scroll) continue;
        if (field->first().bits.has(ElementBit::word_wrap)) {
            if (scrl_make_scrolling(*field, {.maximum = field->element_count(), .page_step = 0})) continue;
            report_message(SM_MALLOC);
        }
        for (element_rec& element : field->elements) element.bits.clear(ElementBit::word_wrap);
    }
}

void scrl_wrap_set_owner(scroll_rec& scroll) {
    if (WrapState* state = state_of(&scroll)) state->owner = &scroll;
}

int scrl_wrap_length(const element_rec& element) {
    const WrappedText* text = wrapped_text_of(element);
    return text ? text->length() : 0;
}

std::string scrl_wrap_read(const element_rec& element, int offset, int count) {
    const WrappedText* text = wrapped_text_of(element);
    if (!text || offset < 0) return {};
    return text->store().read(offset, std::min(count, text->length() - offset));
}

int scrl_wrap_write(element_rec& element, std::string_view characters, int offset) {
    WrappedText* text = wrapped_text_of(element);
    if (!text || offset < 0 || characters.empty()) return 0;
    scroll_rec& scroll = *element.field->scroll;

    wrap_announce_write(scroll);
    const TextEdit edit = text->overwrite(offset, characters);
    if (edit.empty()) return 0;
    wrap_announce_edit(element.field->first(), edit);
    wrap_finish_edit(scroll);
    return edit.start + edit.inserted - offset;
}

int scrl_wrap_recreate_store(scroll_rec& scroll) {
    WrappedText* text = wrapped_text_of(&scroll);
    if (!text) return -1;
    field_rec& field = *scroll.field;

    wrap_announce_write(scroll);
    const TextEdit edit{.start = 0, .end = text->length(), .inserted = 0};
    const wrap_store_function function = text->store().function();
    const bool created = text->replace_store([&] { return create_store(scroll, function); });
    wrap_announce_edit(field.first(), edit);
    refresh(scroll, !edit.empty());

    field.attributes.remove(field.attributes.find(AttrCode::wrap_lines));
    if (field.owner && field.owner->current_element && field.owner->current_element->field == &field) {
        const CurrentScreenScope scope(*field.owner);
        sm_gofield(field.number());
    }
    return created ? 0 : -1;
}

void scrl_wrap_resize_store(scroll_rec& scroll) {
    WrappedText* text = wrapped_text_of(&scroll);
    if (!text) return;
    // An application's store is not made anew behind its back.
    if (text->store().function() == scrl_memory_wrap_store) {
        const std::string contents = text->store().read(0, text->length());
        std::unique_ptr<WrapStore> store = create_store(scroll, scrl_memory_wrap_store);
        if (store && store->insert(0, contents) == text->length())
            text->replace_store([&] { return std::move(store); });
    }
    scrl_wrap_rebuild(scroll);
}

void scrl_wrap_rebuild(scroll_rec& scroll) {
    WrappedText* text = wrapped_text_of(&scroll);
    if (!text) return;
    text->set_style(style_for(scroll, text->style().show_breaks));
    refresh(scroll, false);
}

void scrl_wrap_show_lines(scroll_rec& scroll) {
    if (const WrappedText* text = wrapped_text_of(&scroll)) show_lines(scroll, *text, false);
}

int scrl_wrap_used_lines(const scroll_rec& scroll) {
    const WrappedText* text = wrapped_text_of(&scroll);
    return text ? std::min(text->used_lines(), scroll.maximum) : 0;
}

}  // namespace kov
