#include "screen/objects/labels.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "fields/put.h"
#include "fields/reference.h"
#include "menus/tabs/tab.h"
#include "objects/fonts.h"
#include "objects/ids.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/shifting.h"
#include "screen/display/marks.h"
#include "screen/objects/ordered_list.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr int max_label_length = 255;

using PaintText = std::optional<std::string_view>;

bool comes_before(const label_rec& one, const label_rec& other) {
    return std::tie(one.line, one.column) < std::tie(other.line, other.column);
}

std::size_t valid_length(int length) { return static_cast<std::size_t>(std::clamp(length, 0, max_label_length)); }

void redraw(const label_rec& label) {
    if (!display_hook) scr_mark_dirty(*label.owner, label.line, label.column, label.length());
}

void place(label_rec& label, int line, int column) {
    label.line = static_cast<std::uint8_t>(line);
    label.column = static_cast<std::uint8_t>(column);
}

label_rec& add_label(std::unique_ptr<label_rec> label) {
    screen_rec& screen = *label->owner;
    label_rec& added = insert_in_order(screen.labels, std::move(label), comes_before);
    send_notice(PX_EV_LABEL_CREATE, 0, &added);
    redraw(added);
    return added;
}

// Each of the three paints at most `length` cells from `column` on and answers how many it took.

int paint_over_field(element_rec& element, int column, int length, DisplayAttribute attribute, PaintText text) {
    const int offset = column - element.column;
    const int count = std::clamp(element.field->length - offset, 1, length);
    const auto start =
        std::min<std::size_t>(std::max(offset, 0) + inp_shift_offset(*element.field), element.data.size());
    if (text) {
        std::string value = element.data;
        const std::string_view part = text->substr(0, count);
        fld_put_ref(ref_from_element(element), value.replace(start, part.size(), part));
    } else {
        scr_label_create(*element.field->owner, element.line, column, count, attribute, element.data.substr(start))
            .origin = LabelOrigin::field_text;
        element.bits.set(ElementBit::covered_by_label);
    }
    return count;
}

int paint_over_label(label_rec& label, int column, int length, PaintText text) {
    const int offset = column - label.column;
    const int count = std::min(label.length() - offset, length);
    if (text) {
        send_notice(PX_EV_LABEL_TEXT, 0, &label);
        label.text.replace(offset, count, text->substr(0, count));
        redraw(label);
    }
    return count;
}

int paint_new_label(screen_rec& screen, int line, int column, int length, DisplayAttribute attribute, PaintText text) {
    int count = 1;
    while (count < length && scr_field_at_position(screen, line, column + count) <= 0 &&
           !scr_label_find(screen, line, column + count)) {
        ++count;
    }
    scr_label_create(screen, line, column, count, attribute, text.value_or(""));
    return count;
}

}  // namespace

label_rec& scr_label_create(screen_rec& screen, int line, int column, int length, uint32_t attribute,
                            std::string_view text) {
    auto label = std::make_unique<label_rec>(&screen);
    place(*label, line, column);
    label->attribute = attribute;
    label->text = text.substr(0, valid_length(length));
    label->text.resize(valid_length(length), ' ');
    return add_label(std::move(label));
}

label_rec& scr_label_copy(screen_rec& target, const label_rec& label) {
    auto copy = std::make_unique<label_rec>(&target);
    place(*copy, label.line, label.column);
    copy->attribute = label.attribute;
    copy->text = label.text;
    copy->items = label.items;
    if (obj_name_in_use(target, label.object_name())) scr_item_set(copy->items, ItemCode::name, std::nullopt);
    scr_font_apply(*copy);
    return add_label(std::move(copy));
}

void scr_label_move(label_rec& label, int line, int column) {
    OwnedList<label_rec>& labels = label.owner->labels;
    redraw(label);
    std::unique_ptr<label_rec> moved = take_from(labels, label);
    place(label, line, column);
    insert_in_order(labels, std::move(moved), comes_before);
    send_notice(PX_EV_LABEL_MOVE, 0, &label);
    redraw(label);
}

void scr_label_set_length(label_rec& label, int length) {
    redraw(label);
    label.text.resize(valid_length(length), ' ');
    send_notice(PX_EV_LABEL_SIZE, 0, &label);
    redraw(label);
}

void scr_label_free(label_rec& label) {
    obj_release_links(label);
    const std::unique_ptr<label_rec> freed = take_from(label.owner->labels, label);
    send_notice(PX_EV_LABEL_DESTROY, 0, &label);
    call_report_hook(ReportEvent::object_freed, 0, static_cast<object_rec*>(&label));
    redraw(label);
}

label_rec* scr_label_find(const screen_rec& screen, int line, int column) {
    const auto end = std::partition_point(screen.labels.begin(), screen.labels.end(), [&](const auto& label) {
        return label->line < line || (label->line == line && label->column <= column);
    });
    for (auto place = std::make_reverse_iterator(end); place != screen.labels.rend(); ++place) {
        label_rec& label = **place;
        if (label.line != line) break;
        if (column < label.column + label.length() && !tab_widget_hidden(label)) return &label;
    }
    return nullptr;
}

label_rec* scr_label_by_name(std::string_view name, const screen_rec& screen) {
    return find_named(screen.labels, name);
}

void scr_paint_text(int line, int column, int length, uint32_t attribute, PaintText text) {
    if (!current_screen || length < 1) return;

    screen_rec& screen = *current_screen;
    length = std::min(length, max_label_length - column);
    std::string padded(text.value_or(""));
    padded.resize(valid_length(length), ' ');
    scr_mark_dirty(screen, line, column, length);

    for (int done = 0; done < length;) {
        const int at = column + done;
        const PaintText rest = text ? PaintText(std::string_view(padded).substr(done)) : std::nullopt;
        if (element_rec* const element = screen.element(scr_field_at_position(screen, line, at))) {
            done += paint_over_field(*element, at, length - done, attribute, rest);
        } else if (label_rec* const label = scr_label_find(screen, line, at)) {
            done += paint_over_label(*label, at, length - done, rest);
        } else {
            done += paint_new_label(screen, line, at, length - done, attribute, rest);
        }
    }
}

}  // namespace kov
