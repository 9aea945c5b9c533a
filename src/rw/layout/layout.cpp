#include "rw/layout/layout.h"

#include <algorithm>

#include <kov/fields.h>
#include <kov/properties.h>

#include "objects/screen.h"

namespace kov {
namespace {

bool is_divider(const box_rec& box) { return box.has(BoxFlag::full_width); }

void add_line_pieces(std::vector<rw_layout_item>& items, box_rec& box) {
    const auto piece = [&](LayoutKind kind, int line_kind, int line, int column, int width) {
        rw_layout_item item;
        item.kind = kind;
        item.line_kind = line_kind;
        item.x = column * 100;
        item.y = line * 100;
        item.width = width * 100;
        item.height = kind == LayoutKind::horizontal ? 0 : 100;
        item.widget = &box;
        items.push_back(item);
    };
    if (box.has(BoxFlag::vertical_line)) {
        for (int line = box.top; line <= box.bottom; ++line)
            piece(LayoutKind::vertical, rw_line_kind::vertical, line, box.left, 1);
        return;
    }
    if (!box.has(BoxFlag::box)) {
        piece(LayoutKind::horizontal, rw_line_kind::horizontal, box.top, box.left, box.width());
        return;
    }
    piece(LayoutKind::corner, rw_line_kind::top_left, box.top, box.left, 1);
    piece(LayoutKind::corner, rw_line_kind::top_right, box.top, box.right, 1);
    piece(LayoutKind::corner, rw_line_kind::bottom_left, box.bottom, box.left, 1);
    piece(LayoutKind::corner, rw_line_kind::bottom_right, box.bottom, box.right, 1);
    if (box.width() > 2) {
        piece(LayoutKind::horizontal, rw_line_kind::horizontal, box.top, box.left + 1, box.width() - 2);
        piece(LayoutKind::horizontal, rw_line_kind::horizontal, box.bottom, box.left + 1, box.width() - 2);
    }
    for (int line = box.top + 1; line < box.bottom; ++line) {
        piece(LayoutKind::vertical, rw_line_kind::vertical_left, line, box.left, 1);
        piece(LayoutKind::vertical, rw_line_kind::vertical_right, line, box.right, 1);
    }
}

}  // namespace

int32_t rw_layout_item::field_number() const { return field ? field->number() : 0; }

std::unique_ptr<rw_layout> rw_layout_build(screen_rec& screen) {
    auto layout = std::make_unique<rw_layout>();
    std::vector<rw_layout_item>& items = layout->items;
    for (element_rec* element : screen.elements) {
        if (!element || !element->field) continue;
        field_rec& field = *element->field;
        rw_layout_item item;
        item.kind = LayoutKind::field;
        item.x = element->column * 100;
        item.y = element->line * 100;
        item.width = field.length * 100;
        item.widget = &field;
        item.field = &field;
        item.occurrence = element->index() + 1;
        item.settings = rw_widget_settings_of(field);
        items.push_back(std::move(item));
    }
    for (const auto& label : screen.labels) {
        if (label->origin != LabelOrigin::screen) continue;
        rw_layout_item item;
        item.kind = LayoutKind::label;
        item.x = label->column * 100;
        item.y = label->line * 100;
        item.width = label->length() * 100;
        item.widget = label.get();
        item.settings = rw_widget_settings_of(*label);
        items.push_back(std::move(item));
    }
    std::vector<int32_t> divider_lines;
    for (const auto& box : screen.boxes) {
        if (is_divider(*box)) {
            divider_lines.push_back(box->top);
        } else if (!box->has({BoxFlag::grid, BoxFlag::chart, BoxFlag::tab_control})) {
            add_line_pieces(items, *box);
        }
    }
    std::erase_if(items, [&divider_lines](const rw_layout_item& item) {
        return std::ranges::find(divider_lines, item.line()) != divider_lines.end();
    });
    std::ranges::stable_sort(items, [](const rw_layout_item& a, const rw_layout_item& b) {
        return a.line() != b.line() ? a.line() < b.line() : a.column() < b.column();
    });
    const int32_t lines = items.empty() ? 0 : items.back().line() + 1;
    layout->first.assign(static_cast<size_t>(lines), -1);
    layout->last.assign(static_cast<size_t>(lines), -1);
    for (int32_t index = 0; index < static_cast<int32_t>(items.size()); ++index) {
        const int32_t line = items[static_cast<size_t>(index)].line();
        if (layout->first[static_cast<size_t>(line)] < 0) layout->first[static_cast<size_t>(line)] = index;
        layout->last[static_cast<size_t>(line)] = index;
    }
    return layout;
}

rw_item_ptr rw_layout_output_item(const rw_layout_item& item, int32_t limit) {
    const object_rec* widget = item.widget;
    if (const auto* field = object_cast<field_rec>(widget); field && field->is_hidden()) return nullptr;
    if (const auto* box = object_cast<box_rec>(widget); box && box->is_hidden()) return nullptr;
    auto output = std::make_unique<rw_output_item>();
    output->column = item.column();
    output->x = item.x;
    output->y = item.y % 100;
    output->width = item.width;
    output->height = item.height;
    output->width_chars = item.width / 100;
    output->placement = static_cast<Placement>(item.settings.placement);
    if (item.kind == LayoutKind::field || item.kind == LayoutKind::label) {
        std::string text;
        if (item.field) {
            const char* value = sm_o_fptr(item.field->number(), item.occurrence);
            text = value ? value : "";
        } else {
            text = static_cast<const label_rec*>(widget)->text;
        }
        int32_t column = item.column();
        if (column < 0) {
            text.erase(0, std::min(text.size(), static_cast<size_t>(-column)));
            column = 0;
        }
        if (limit < rw_whole_line_limit) {
            const int32_t room = std::max(0, limit - column);
            if (static_cast<int32_t>(text.size()) > room) text.resize(static_cast<size_t>(room));
        }
        if (output->placement != Placement::fixed)
            text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        output->flags = rw_item_flag::text;
        output->printed_width = static_cast<int32_t>(text.size());
        output->data = rw_text_data{.text = std::move(text)};
        return output;
    }
    if (item.kind == LayoutKind::horizontal || item.kind == LayoutKind::vertical || item.kind == LayoutKind::corner) {
        if (item.column() >= limit) return nullptr;
        output->flags = rw_item_flag::box;
        output->printed_width = output->width_chars;
        output->data = rw_line_data{.kind = item.line_kind, .width = 1};
        return output;
    }
    return nullptr;
}

}  // namespace kov
