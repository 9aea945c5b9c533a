#include "rw/layout/layout.h"

#include <algorithm>
#include <charconv>

#include <kov/fields.h>
#include <kov/properties.h>

#include "menus/arrays/scroll_rec.h"
#include "objects/application.h"
#include "objects/fonts.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "rw/output/web_data.h"
#include "rw/pictures/pictures.h"

namespace kov {
namespace {

bool is_divider(const box_rec& box) { return box.has(BoxFlag::full_width); }

// A box or line drawn as pieces: not a divider, grid, chart or tab control.
bool is_drawn_box(const box_rec& box) {
    return !box.has({BoxFlag::full_width, BoxFlag::grid, BoxFlag::chart, BoxFlag::tab_control});
}

// A presentation item read as a whole number; -1 when absent or not a number.
int32_t px_number(const object_rec& object, PxSetting setting) {
    const std::string_view text = scr_px_flag_get(object, setting);
    if (text.empty()) return -1;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < 0) return -1;
    return static_cast<int32_t>(value);
}

std::string_view picture_name(const object_rec& widget) { return scr_px_flag_get(widget, PxSetting::active_picture); }

// A rectangle in hundredths of a cell.
struct Extent {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class Compiler {
public:
    Compiler(screen_rec& screen, const rw_layout_options& options, rw_layout& layout)
        : screen_(screen), layout_(layout) {
        layout_.graphic = rw_screen_is_graphic(screen) && !options.character_layout;
        if (layout_.graphic) {
            cell_width_ = px_number(screen, PxSetting::cell_width);
            cell_height_ = px_number(screen, PxSetting::cell_height);
        }
        pictures_shown_ = prop_app_in_web() || rw_screen_is_graphic(screen) || options.hypertext;
    }

    void compile() {
        for (const auto& field : screen_.fields) add_field(*field);
        for (const auto& label : screen_.labels) {
            if (label->origin == LabelOrigin::screen) add_label(*label);
        }
        for (const auto& box : screen_.boxes) add_box(*box);
        std::ranges::stable_sort(layout_.dividers, {}, &rw_layout_divider::top);
        clip_at_dividers();
        for (rw_layout_item& item : layout_.items) item.web = web_data(item);
        sort();
        if (layout_.graphic) align_areas();
        add_continuations();
        index_lines();
    }

private:
    bool shows_picture(const object_rec& widget) const { return pictures_shown_ && !picture_name(widget).empty(); }

    int32_t across(int32_t pixels) const { return static_cast<int32_t>(int64_t{pixels} * 100 / cell_width_); }
    int32_t down(int32_t pixels) const { return static_cast<int32_t>(int64_t{pixels} * 100 / cell_height_); }

    // The widget's pixel rectangle, or nothing when it has no pixel position.
    std::optional<Extent> pixel_extent(const object_rec& widget, bool box) const {
        if (!layout_.graphic) return std::nullopt;
        const int32_t left = px_number(widget, PxSetting::pixel_left);
        const int32_t top = px_number(widget, PxSetting::pixel_top);
        if (left < 0 || top < 0) return std::nullopt;
        int32_t width = px_number(widget, PxSetting::pixel_width);
        int32_t height = px_number(widget, PxSetting::pixel_height);
        if (box) {
            const int32_t right = px_number(widget, PxSetting::pixel_right);
            const int32_t bottom = px_number(widget, PxSetting::pixel_bottom);
            if (right >= left) width = right - left;
            if (bottom >= top) height = bottom - top;
        }
        return Extent{left, top, std::max(width, 0), std::max(height, 0)};
    }

    Extent to_hundredths(const Extent& pixels) const {
        return {across(pixels.x), down(pixels.y), across(pixels.width), down(pixels.height)};
    }

    rw_layout_item& add(LayoutKind kind, object_rec& widget, const Extent& extent) {
        rw_layout_item& item = layout_.items.emplace_back();
        item.kind = kind;
        item.widget = &widget;
        item.x = extent.x;
        item.y = extent.y;
        item.width = extent.width;
        item.height = extent.height;
        return item;
    }

    void add_field(field_rec& field) {
        const bool picture = shows_picture(field);
        const rw_widget_settings settings = rw_widget_settings_of(field);
        const std::optional<Extent> pixels = pixel_extent(field, false);
        // Elements of one line run left to right, those of a column top to bottom.
        const bool in_a_row = field.element_count() < 2 || field.elements[1].line == field.elements[0].line;
        const int32_t spacing = std::max(px_number(field, PxSetting::pixel_spacing), 0);
        for (element_rec& element : field.elements) {
            Extent extent{element.column * 100, element.line * 100, field.length * 100, 100};
            if (pixels) {
                Extent at = *pixels;
                if (at.width == 0) at.width = cell_width_ * field.length;
                if (at.height == 0) at.height = cell_height_;
                const int32_t step = element.index();
                if (in_a_row) {
                    at.x += step * (at.width + spacing);
                } else {
                    at.y += step * (at.height + spacing);
                }
                extent = to_hundredths(at);
            }
            rw_layout_item& item = add(picture ? LayoutKind::picture : LayoutKind::field, field, extent);
            item.field = &field;
            item.occurrence = element.index() + 1;
            item.settings = settings;
        }
    }

    void add_label(label_rec& label) {
        Extent extent{label.column * 100, label.line * 100, label.length() * 100, 100};
        if (const std::optional<Extent> pixels = pixel_extent(label, false)) {
            Extent at = *pixels;
            if (at.width == 0) at.width = cell_width_ * label.length();
            if (at.height == 0) at.height = cell_height_;
            extent = to_hundredths(at);
        }
        rw_layout_item& item = add(shows_picture(label) ? LayoutKind::picture : LayoutKind::label, label, extent);
        item.settings = rw_widget_settings_of(label);
    }

    void add_box(box_rec& box) {
        Extent extent{box.left * 100, box.top * 100, box.width() * 100, box.height() * 100};
        if (const std::optional<Extent> pixels = pixel_extent(box, true)) extent = to_hundredths(*pixels);
        if (is_divider(box)) {
            const int32_t bottom = layout_.graphic && extent.height > 0 ? extent.y + extent.height : extent.y + 100;
            layout_.dividers.push_back({&box, extent.y / 100, extent.y, bottom});
            return;
        }
        if (is_drawn_box(box)) {
            add_line_pieces(box, extent);
        } else if (shows_picture(box)) {
            add(LayoutKind::picture, box, extent);
        } else if (box.has(BoxFlag::chart)) {
            add(LayoutKind::graph, box, extent);
        }
    }

    void piece(box_rec& box, LayoutKind kind, int32_t line_kind, int32_t x, int32_t y, int32_t width, int32_t height) {
        rw_layout_item& item = add(kind, box, {x, y, width, height});
        item.line_kind = line_kind;
    }

    // A horizontal line cut at cell boundaries; in web mode one piece.
    void horizontal_pieces(box_rec& box, int32_t x, int32_t y, int32_t width) {
        if (width <= 0) return;
        if (prop_app_in_web()) return piece(box, LayoutKind::horizontal, rw_line_kind::horizontal, x, y, width, 0);
        const int32_t end = x + width;
        int32_t from = x;
        const int32_t first_boundary = (x / 100 + 1) * 100;
        if (x % 100 != 0 && first_boundary < end) {
            piece(box, LayoutKind::horizontal, rw_line_kind::horizontal, x, y, first_boundary - x, 0);
            from = first_boundary;
        }
        const int32_t last_boundary = end / 100 * 100;
        if (last_boundary > from) {
            piece(box, LayoutKind::horizontal, rw_line_kind::horizontal, from, y, last_boundary - from, 0);
            from = last_boundary;
        }
        if (end > from) piece(box, LayoutKind::horizontal, rw_line_kind::horizontal, from, y, end - from, 0);
    }

    // Vertical pieces of one cell height per line from `top` to `bottom`.
    void vertical_pieces(box_rec& box, int32_t line_kind, int32_t x, int32_t top, int32_t bottom) {
        for (int32_t line = top / 100; line * 100 < bottom; ++line) {
            const int32_t from = std::max(top, line * 100);
            const int32_t to = std::min(bottom, line * 100 + 100);
            if (to > from) piece(box, LayoutKind::vertical, line_kind, x, from, 100, to - from);
        }
    }

    void add_line_pieces(box_rec& box, const Extent& extent) {
        if (box.has(BoxFlag::vertical_line)) {
            return vertical_pieces(box, rw_line_kind::vertical, extent.x, extent.y,
                                   extent.y + std::max(extent.height, 100));
        }
        if (!box.has(BoxFlag::box)) return horizontal_pieces(box, extent.x, extent.y, extent.width);
        // The corners stand in the first and last cell of the box; the edges run between them.
        const int32_t right = std::max(extent.x, extent.x + extent.width - 100);
        const int32_t bottom = std::max(extent.y, extent.y + extent.height - 100);
        piece(box, LayoutKind::corner, rw_line_kind::top_left, extent.x, extent.y, 100, 100);
        piece(box, LayoutKind::corner, rw_line_kind::top_right, right, extent.y, 100, 100);
        piece(box, LayoutKind::corner, rw_line_kind::bottom_left, extent.x, bottom, 100, 100);
        piece(box, LayoutKind::corner, rw_line_kind::bottom_right, right, bottom, 100, 100);
        horizontal_pieces(box, extent.x + 100, extent.y, right - extent.x - 100);
        horizontal_pieces(box, extent.x + 100, bottom, right - extent.x - 100);
        vertical_pieces(box, rw_line_kind::vertical_left, extent.x, extent.y + 100, bottom);
        vertical_pieces(box, rw_line_kind::vertical_right, right, extent.y + 100, bottom);
    }

    static std::shared_ptr<const rw_web_data_rec> web_data(const rw_layout_item& item) {
        rw_web_widget widget{.widget = item.widget};
        if (item.field) {
            widget.field_attribute =
                static_cast<int32_t>(item.field->elements[static_cast<size_t>(item.occurrence - 1)].attribute);
        } else if (const auto* box = object_cast<box_rec>(item.widget)) {
            widget.box = true;
            widget.sized_box = box->has(BoxFlag::chart);
            widget.first_line = box->top;
            widget.last_line = box->bottom;
            widget.first_column = box->left;
            widget.last_column = box->right;
        }
        return rw_web_data_widget(widget);
    }

    // An item above a divider ends at it; one starting inside a divider starts below it.
    void clip_at_dividers() {
        const auto& dividers = layout_.dividers;
        std::erase_if(layout_.items, [&dividers](rw_layout_item& item) {
            for (const rw_layout_divider& divider : dividers) {
                if (item.y < divider.top) {
                    if (item.y + item.height > divider.top) item.height = divider.top - item.y;
                    break;
                }
                if (item.y < divider.bottom) {
                    item.height -= divider.bottom - item.y;
                    item.y = divider.bottom;
                }
            }
            return item.height < 0 || (item.height == 0 && item.kind != LayoutKind::horizontal);
        });
    }

    void sort() {
        std::ranges::stable_sort(layout_.items, [](const rw_layout_item& a, const rw_layout_item& b) {
            return a.line() != b.line() ? a.line() < b.line() : a.column() < b.column();
        });
    }

    // Each area starts on a whole line: the items below a divider move down by what its end misses of a line.
    void align_areas() {
        const auto& dividers = layout_.dividers;
        for (size_t d = 0; d < dividers.size(); ++d) {
            const int32_t start = dividers[d].bottom;
            const int32_t shift = (100 - start % 100) % 100;
            if (shift == 0) continue;
            const int32_t end = d + 1 < dividers.size() ? dividers[d + 1].top : INT32_MAX;
            for (rw_layout_item& item : layout_.items) {
                if (item.y >= start && item.y < end) item.y += shift;
            }
        }
        sort();
    }

    // An item taller than its line gets a continuation item on every further line it covers, holding what is left
    // of it there.
    void add_continuations() {
        const size_t count = layout_.items.size();
        bool added = false;
        for (size_t index = 0; index < count; ++index) {
            const rw_layout_item item = layout_.items[index];
            const int32_t end = item.y + item.height;
            for (int32_t line = item.line() + 1; line * 100 < end; ++line) {
                rw_layout_item more = item;
                more.flags |= rw_layout_flag::continuation;
                more.y = line * 100;
                more.height = end - line * 100;
                layout_.items.push_back(std::move(more));
                added = true;
            }
        }
        if (added) sort();
    }

    void index_lines() {
        const std::vector<rw_layout_item>& items = layout_.items;
        const int32_t lines = items.empty() ? 0 : items.back().line() + 1;
        layout_.first.assign(static_cast<size_t>(lines), -1);
        layout_.last.assign(static_cast<size_t>(lines), -1);
        for (int32_t index = 0; index < static_cast<int32_t>(items.size()); ++index) {
            const size_t line = static_cast<size_t>(items[static_cast<size_t>(index)].line());
            if (layout_.first[line] < 0) layout_.first[line] = index;
            layout_.last[line] = index;
        }
    }

    screen_rec& screen_;
    rw_layout& layout_;
    int32_t cell_width_ = 1;
    int32_t cell_height_ = 1;
    bool pictures_shown_ = false;
};

bool is_hidden(const object_rec* widget) {
    if (const auto* field = object_cast<field_rec>(widget)) return field->is_hidden();
    if (const auto* box = object_cast<box_rec>(widget)) return box->is_hidden();
    return false;
}

bool word_wrapped(const field_rec* field) { return field && field->scroll && field->scroll->is_wrapped(); }

std::string shown_text(const rw_layout_item& item) {
    if (item.field) {
        const char* value = sm_o_fptr(item.field->number(), item.occurrence);
        return value ? value : "";
    }
    if (const auto* label = object_cast<label_rec>(item.widget)) return label->text;
    return {};
}

// The font a widget's text prints in: what the widget states of its font, over what its screen states. A face or
// size stated by neither is left to the device; so is the whole font of a report that names none.
void take_font(const object_rec& widget, rw_text_data& data) {
    constexpr int32_t twips_per_tenth_point = 2;
    screen_font_rec font = scr_font_of(widget);
    if (widget.owner && widget.owner != &widget) {
        const screen_font_rec screen = scr_font_of(*widget.owner);
        if (font.face.empty()) font.face = screen.face;
        if (font.size == 0) font.size = screen.size;
        font.bold = font.bold || screen.bold;
        font.italic = font.italic || screen.italic;
        font.underline = font.underline || screen.underline;
    }
    data.font = font.face;
    data.style = (font.bold ? rw_style::bold : 0) | (font.italic ? rw_style::italic : 0) |
                 (font.underline ? rw_style::underline : 0);
    data.height = font.size * twips_per_tenth_point;
}

}  // namespace

std::string rw_wrapped_text(int32_t field_number) {
    std::string whole;
    char piece[4096];
    for (;;) {
        const int got = sm_ww_read(field_number, piece, static_cast<int>(sizeof piece), static_cast<int>(whole.size()));
        if (got <= 0) break;
        whole.append(piece, static_cast<size_t>(got));
        if (got < static_cast<int>(sizeof piece) - 1) break;
    }
    return whole;
}

bool rw_screen_is_graphic(const screen_rec& screen) {
    return px_number(screen, PxSetting::cell_width) > 0 && px_number(screen, PxSetting::cell_height) > 0;
}

int32_t rw_layout_item::field_number() const { return field && !continues() ? field->number() : 0; }

int32_t rw_layout_item::overhang(bool extra_check) const {
    const int32_t below = y % 100 + height - 100;
    if (!continues()) return below;
    return extra_check ? -std::max(below, 0) : 0;
}

std::unique_ptr<rw_layout> rw_layout_build(screen_rec& screen, const rw_layout_options& options) {
    auto layout = std::make_unique<rw_layout>();
    Compiler(screen, options, *layout).compile();
    return layout;
}

rw_item_ptr rw_layout_output_item(const rw_layout_item& item, int32_t limit, const rw_layout_pictures& pictures) {
    object_rec* widget = item.widget;
    if ((item.flags & rw_layout_flag::xml_without_record) || is_hidden(widget)) return nullptr;
    auto output = std::make_unique<rw_output_item>();
    output->column = item.column();
    output->x = item.x;
    output->y = item.y % 100;
    output->width = item.width;
    output->height = item.height;
    output->width_chars = item.width / 100;
    output->placement = static_cast<Placement>(item.settings.placement);
    output->xml = item.xml;
    if (item.continues()) {
        output->flags |= rw_item_flag::continuation;
    } else if (item.web) {
        output->web = std::make_unique<rw_web_data_rec>(*item.web);
    }
    switch (item.kind) {
        case LayoutKind::field:
        case LayoutKind::label: {
            std::string text = shown_text(item);
            int32_t column = item.column();
            if (column < 0) {
                text.erase(0, std::min(text.size(), static_cast<size_t>(-column)));
                column = 0;
            }
            if (limit < rw_whole_line_limit) {
                const int32_t room = std::max(0, limit - column);
                if (static_cast<int32_t>(text.size()) > room) text.resize(static_cast<size_t>(room));
            }
            if (output->placement != Placement::fixed) {
                const size_t start = text.find_first_not_of(' ');
                text.erase(0, start == std::string::npos ? text.size() : start);
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            output->flags |= rw_item_flag::text;
            output->printed_width = static_cast<int32_t>(text.size());
            rw_text_data data{.text = std::move(text), .occurrence = item.field ? item.occurrence : 0};
            // In a document of elements a word-wrapped field stands once, whole, where its first line does.
            take_font(*widget, data);
            data.word_wrapped = word_wrapped(item.field);
            if (data.word_wrapped && item.xml && item.occurrence == 1)
                data.whole_text = rw_wrapped_text(item.field->number());
            if (output->web) {
                const rw_colour sides[2] = {output->web->foreground, output->web->background};
                for (size_t side = 0; side < 2; ++side) {
                    data.colours[side * 4] = sides[side].red;
                    data.colours[side * 4 + 1] = sides[side].green;
                    data.colours[side * 4 + 2] = sides[side].blue;
                    data.colours[side * 4 + 3] = sides[side].set;
                }
            }
            output->data = std::move(data);
            return output;
        }
        case LayoutKind::horizontal:
        case LayoutKind::vertical:
        case LayoutKind::corner:
            if (item.column() >= limit) return nullptr;
            output->flags |= rw_item_flag::box;
            output->printed_width = output->width_chars;
            output->data = rw_line_data{.kind = item.line_kind, .width = 1};
            return output;
        case LayoutKind::picture: {
            // A picture is drawn once, from its first line; the further lines only hold its room.
            if (item.continues() || item.column() >= limit) return nullptr;
            const std::string name(picture_name(*widget));
            if (name.empty()) return nullptr;
            output->flags |= rw_item_flag::picture;
            output->printed_width = std::max(output->width_chars, 1);
            rw_picture_data data{.name = name};
            if (pictures.cache) data.picture = pictures.cache->load(name, pictures.readers_first);
            output->data = std::move(data);
            return output;
        }
        case LayoutKind::graph: {
            if (item.continues() || item.column() >= limit) return nullptr;
            output->flags |= rw_item_flag::graph;
            output->printed_width = std::max(output->width_chars, 1);
            // A chart that cannot be saved leaves the graph without a file, which draws nothing.
            output->data = rw_file_data{.chart = rw_temp_file(rw_graph_save(*widget))};
            return output;
        }
    }
    return nullptr;
}

}  // namespace kov
