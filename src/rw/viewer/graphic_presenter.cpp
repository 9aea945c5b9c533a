#include "rw/viewer/graphic_presenter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/dialogue.h>
#include <kov/properties.h>
#include <kov/report.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "objects/box.h"
#include "objects/font_handles.h"
#include "objects/fonts.h"
#include "objects/ids.h"
#include "objects/label.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/item_geometry.h"
#include "rw/pictures/pictures.h"
#include "rw/viewer/report_menu.h"
#include "rw/viewer/viewer.h"
#include "screen/objects/boxes.h"
#include "screen/objects/labels.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr uint32_t page_attribute = 0x700;
constexpr int window_margin = 20;
constexpr int default_font_size = 200;  // twips, when the item gives none

enum class Zoom { none = 0, actual_size = 4, whole_page = 5 };

// Hidden copies, on the viewer's screen, of the template screen's objects.
struct Templates {
    bool loaded = false;
    box_rec* chart = nullptr;
    box_rec* box = nullptr;
    box_rec* horizontal = nullptr;
    box_rec* vertical = nullptr;
};

// What the presenter knows of the display; set when it opens.
struct Display {
    double base_x = 1.0 / 15;  // pixels per twip
    double base_y = 1.0 / 15;
    double scale_x = 1.0 / 15;
    double scale_y = 1.0 / 15;
    double cell_w = 8;
    double cell_h = 16;
    double off_x = 0;
    double off_y = 0;
    // The right edge of the page on show, in pixels: what lies beyond it is not on the paper either.
    double page_right = 0;
    Zoom mode = Zoom::none;
    // The window's size when it last showed, in pixels: a page laid out while the window is minimised fits that.
    std::optional<WindowViewport> shown_window;
    // Whether the window has been laid out with no page in it since it opened.
    bool laid_out_empty = false;
    Templates templates;
    // Whether the window system can make each face that a page named, as it answered.
    std::map<std::string, bool, std::less<>> faces;
};

Display display;

// The temporary files of the page on show (picture bitmaps, graph files).
struct PresenterState {
    std::vector<rw_temp_file> files;
};

void delete_files(PresenterState& state) { state.files.clear(); }

bool is_template(const box_rec* box) {
    const Templates& t = display.templates;
    return box && (box == t.chart || box == t.box || box == t.horizontal || box == t.vertical);
}

void clear_page(screen_rec& screen) {
    while (!screen.labels.empty()) scr_label_free(*screen.labels.back());
    std::vector<box_rec*> drawn;
    for (const auto& box : screen.boxes)
        if (!is_template(box.get())) drawn.push_back(box.get());
    for (box_rec* box : drawn) scr_box_free(*box);
}

void set_number(object_rec& object, int property, double value) { sm_prop_set_dbl(obj_id_of(object), property, value); }

void set_colour(object_rec& object, int property, const uint8_t* colour) {
    const std::string text =
        std::to_string(colour[0]) + "/" + std::to_string(colour[1]) + "/" + std::to_string(colour[2]);
    sm_prop_set_str(obj_id_of(object), property, text.c_str());
}

// A copy of the template that fits the rectangle, in pixels; null without templates.
box_rec* draw_rectangle(screen_rec& screen, double x, double y, double w, double h, bool chart) {
    const double column = x / display.cell_w;
    const double row = y / display.cell_h;
    const double end_column = w > 0 ? (x + w) / display.cell_w : column;
    const double end_row = h > 0 ? (y + h) / display.cell_h : row;
    const Templates& templates = display.templates;
    if (!templates.loaded) return nullptr;
    box_rec* model = chart && display_hook ? templates.chart
                     : w > 0 && h > 0      ? templates.box
                     : w > 0               ? templates.horizontal
                     : h > 0               ? templates.vertical
                                           : nullptr;
    if (!model) return nullptr;
    box_rec& copy = scr_box_copy(screen, *model);
    copy.hidden = HiddenState::shown;
    set_number(copy, PR_GUI_START_COLUMN, column);
    set_number(copy, PR_GUI_START_ROW, row);
    set_number(copy, PR_GUI_END_COLUMN, end_column);
    set_number(copy, PR_GUI_END_ROW, end_row);
    return &copy;
}

// The extent of the text in the font, in twips; none when the window system cannot make the font.
std::optional<rw_text_extent_rec> extent_in(const screen_font_rec& font, std::string_view text) {
    constexpr int32_t unmeasured = -1;
    rw_text_extent_rec extent;
    extent.text = text.data();
    extent.length = static_cast<int32_t>(text.size());
    extent.width = unmeasured;
    extent.height = unmeasured;
    const FontHandle handle = scr_font_new();
    const FontAttributeValue attributes[] = {
        {FontAttribute::face, 0, font.face},
        {FontAttribute::size, font.size},
        {FontAttribute::bold, font.bold ? 1 : 0},
        {FontAttribute::italic, font.italic ? 1 : 0},
        {FontAttribute::underline, font.underline ? 1 : 0},
    };
    scr_font_set_attrs(handle, attributes);
    FontHandle argument = handle;
    rw_call_gui(GuiOp::text_extent, &argument, &extent);
    scr_font_free(handle);
    if (extent.height == unmeasured) return std::nullopt;
    return extent;
}

// A label whose face the window system lacks would show in the window's own font at the window's size, whatever the
// page's scale, and overlap its neighbours. Its text takes the application's face instead, at its own size and style.
bool display_makes(const std::string& face, int size) {
    if (!rw_gui_hook || face.empty()) return true;
    const auto [known, added] = display.faces.try_emplace(face, true);
    if (added) {
        screen_font_rec font;
        font.face = face;
        font.size = size;
        known->second = extent_in(font, "X").has_value();
    }
    return known->second;
}

// The size of a text of `twips` shown at `size_scale`, in tenths of a point. The window system makes its fonts in whole
// points, dropping the tenths, so the size is the nearest whole point: ten points on an A4 page shown whole are 5.7,
// which would be drawn at five, six pixels at 96 an inch, too few for the letters to read. None at all would be drawn
// at the window system's own size.
int scaled_size(int twips, double size_scale) {
    constexpr int tenths = 10;
    // Twips to tenths of a point: a point is twenty twips.
    const double points = twips * size_scale / 2 / tenths;
    return std::max(1, static_cast<int>(std::lround(points))) * tenths;
}

screen_font_rec font_of(const rw_text_data& text, double size_scale) {
    screen_font_rec font;
    font.size = scaled_size(text.height > 0 ? text.height : default_font_size, size_scale);
    if (display_makes(text.font, font.size)) font.face = text.font;
    font.bold = (text.style & rw_style::weight_mask) == rw_style::bold;
    font.italic = (text.style & rw_style::slant_mask) == rw_style::italic;
    font.underline = (text.style & rw_style::underline_mask) == rw_style::underline;
    send_notice(PX_EV_FORWARD_C12, 0, font);
    return font;
}

// The text's width in twips, measured in its font where the window system can.
int32_t measure(const rw_output_item& item, const screen_font_rec& font) {
    const rw_text_data& text = *item.text();
    const size_t length = std::min<size_t>(std::max(item.printed_width, 0), text.text.size());
    const std::optional<rw_text_extent_rec> extent = extent_in(font, std::string_view(text.text).substr(0, length));
    if (extent) return extent->width;
    return static_cast<int32_t>(static_cast<double>(length) * display.cell_w / display.scale_x);
}

// What a small proportional face may draw to the right of its text's width.
constexpr double overhang_pixels = 2;

// The viewer window's background, which texts without a background of their own take: they lie on the page as on
// paper, not on a label's grey. A window with none of its own becomes white, the paper's colour.
std::string background_of(screen_rec& screen) {
    const int id = obj_id_of(screen);
    const char* name = sm_prop_get_str(id, PR_BG_COLOR_NAME);
    if (name && *name) return name;
    constexpr const char* paper = "255/255/255";
    sm_prop_set_str(id, PR_BG_COLOR_NAME, paper);
    return paper;
}

struct PageDrawer {
    screen_rec& screen;
    PresenterState& state;
    rw_placement placement;
    std::vector<rw_item_ptr> held;  // items the placement still points at
    std::string window_background = background_of(screen);

    double zoom_x() const { return display.mode == Zoom::actual_size ? 1.0 : display.scale_x / display.base_x; }
    double zoom_y() const { return display.mode == Zoom::actual_size ? 1.0 : display.scale_y / display.base_y; }

    void piece(const rw_output_item& item, int32_t x, int32_t y) {
        const rw_text_data* text = item.text();
        if (!text) return;
        const screen_font_rec font = font_of(*text, zoom_y());
        const double y_pixels = y * display.base_y + display.off_y;
        const double x_pixels = x * display.base_x + display.off_x;
        const double row = y_pixels / display.cell_h;
        const uint8_t* foreground = text->colours.data();
        const uint8_t* background = text->colours.data() + 4;
        if (background[3] && sm_prop_get_int(sm_prop_id_app(), PR_RW_REPORT_BGCOLOR_EMPTY) == 1) {
            const rw_rect rect = rw_item_rect(item);
            const double column = (rect.x * display.scale_x + display.off_x) / display.cell_w;
            const double columns = std::max(rect.width * display.scale_x / display.cell_w, 1.0);
            const double lines = std::max(rect.height * display.scale_y / display.cell_h, 1.0);
            box_rec& box =
                scr_box_create(screen, static_cast<int>(row), static_cast<int>(column), static_cast<int>(row + lines),
                               static_cast<int>(column + columns), page_attribute);
            scr_box_set_style(box, "None");
            set_number(box, PR_GUI_START_COLUMN, column);
            set_number(box, PR_GUI_START_ROW, row);
            set_number(box, PR_GUI_END_COLUMN, column + columns);
            set_number(box, PR_GUI_END_ROW, row + lines);
            set_colour(box, PR_BG_COLOR_NAME, background);
        }
        const int line = std::clamp(static_cast<int>(row), 0, max_screen_size - 1);
        const int column = std::clamp(static_cast<int>(x_pixels / display.cell_w), 0, max_screen_size - 1);
        const std::string shown = text->text.substr(0, static_cast<size_t>(std::max(item.printed_width, 0)));
        const double room = display.page_right - x_pixels;
        if (shown.empty() || room <= 0) return;
        label_rec& label =
            scr_label_create(screen, line, column, static_cast<int>(shown.size()), page_attribute, shown);
        // A text on paper leaves the lines under it in sight; only a background of its own covers them.
        label.transparent = !background[3];
        set_number(label, PR_GUI_START_COLUMN, x_pixels / display.cell_w);
        set_number(label, PR_GUI_START_ROW, row);
        // A proportional face at a small size draws its last letter past the text's advance: the window takes the
        // text's width, rounded up, and room for that overhang.
        const double width_pixels =
            std::min(std::ceil(measure(item, font) * display.base_x) + overhang_pixels, std::ceil(room));
        set_number(label, PR_GUI_WIDTH, width_pixels / display.cell_w);
        // A text that names no colour is printed in black; the page attribute's own black is the display's grey.
        constexpr uint8_t ink[] = {0, 0, 0};
        set_colour(label, PR_FG_COLOR_NAME, foreground[3] ? foreground : ink);
        if (background[3]) {
            set_colour(label, PR_BG_COLOR_NAME, background);
        } else {
            sm_prop_set_str(obj_id_of(label), PR_BG_COLOR_NAME, window_background.c_str());
        }
        scr_font_store(label, font);
        scr_font_apply(label);
    }

    void text(rw_metafile_object& object) {
        rw_output_item& item = *object.item;
        rw_text_data* data = item.text();
        if (!data || data->style < 0) return;
        if (display.mode != Zoom::actual_size) {
            const double fx = zoom_x();
            const double fy = zoom_y();
            item.x = static_cast<int32_t>(item.x * fx);
            item.width = static_cast<int32_t>(item.width * fx);
            object.band_y = static_cast<int32_t>(object.band_y * fy);
            item.y = static_cast<int32_t>(item.y * fy);
            item.height = static_cast<int32_t>(item.height * fy);
            item.line_height = static_cast<int32_t>(item.line_height * fy);
        }
        const screen_font_rec font = font_of(*data, zoom_y());
        const int32_t measured = measure(item, font);
        const int32_t band_y = object.band_y;
        held.push_back(std::move(object.item));
        placement.place(*held.back(), band_y, measured,
                        [this](const rw_output_item& placed, int32_t x, int32_t line_y) {
                            piece(placed, x, line_y + rw_item_rect(placed).y);
                        });
    }

    void flush() {
        placement.finish([this](const rw_output_item& placed, int32_t x, int32_t line_y) {
            piece(placed, x, line_y + rw_item_rect(placed).y);
        });
        placement = {};
    }

    void line(const rw_metafile_object& object) {
        flush();
        rw_item_borders(*object.item, object.band_y, [this](int32_t x, int32_t y, int32_t length, bool horizontal) {
            const double px = x * display.scale_x + display.off_x;
            const double py = y * display.scale_y + display.off_y;
            const double room = display.page_right - px;
            if (room < 0) return;
            if (horizontal)
                draw_rectangle(screen, px, py, std::min(length * display.scale_x, room), 0, false);
            else
                draw_rectangle(screen, px, py, 0, length * display.scale_y, false);
        });
    }

    void picture(const rw_metafile_object& object) {
        const rw_output_item& item = *object.item;
        const rw_picture_data* data = item.picture();
        if (!data) return;
        const rw_rect rect = rw_item_rect(item);
        const double x = rect.x * display.scale_x + display.off_x;
        const double y = (object.band_y + rect.y) * display.scale_y + display.off_y;
        const double w = rect.width * display.scale_x;
        const double h = rect.height * display.scale_y;
        const int line = std::clamp(static_cast<int>(y / display.cell_h), 0, max_screen_size - 1);
        const int column = std::clamp(static_cast<int>(x / display.cell_w), 0, max_screen_size - 1);
        const std::string name = data->name.empty() ? std::string(" ") : data->name;
        label_rec& label = scr_label_create(screen, line, column, static_cast<int>(name.size()), page_attribute, name);
        set_number(label, PR_GUI_START_COLUMN, x / display.cell_w);
        set_number(label, PR_GUI_START_ROW, y / display.cell_h);
        rw_rect pixels{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                       static_cast<int32_t>(h)};
        if (rw_call_gui(GuiOp::picture_geometry, &pixels) == 0) {
            set_number(label, PR_GUI_HEIGHT, h / display.cell_h);
            set_number(label, PR_GUI_WIDTH, w / display.cell_w);
        }
        if (!data->picture) return;
        rw_temp_file bitmap(rw_temp_name("bmp"));
        rw_picture_entry entry{data->name, data->picture.get()};
        if (bitmap.empty() || rw_picture_bmp(entry, bitmap.path()) != 0) return;
        const int id = obj_id_of(label);
        sm_prop_set_str(id, PR_ACTIVE_PIXMAP, bitmap.path().c_str());
        sm_prop_set_str(id, PR_LABEL, bitmap.path().c_str());
        state.files.push_back(std::move(bitmap));
    }

    void graph(const rw_metafile_object& object) {
        rw_output_item& item = *object.item;
        // The chart widget reads the file while the page shows: it stays until the page goes.
        std::string name;
        if (rw_file_data* file = item.file(); file && !file->chart.empty()) {
            name = file->chart.path();
            state.files.push_back(std::move(file->chart));
        }
        // A graph whose file is missing or holds no chart is left out of the page.
        if (name.empty()) return;
        const rw_rect rect = rw_item_rect(item);
        box_rec* chart = draw_rectangle(screen, rect.x * display.scale_x + display.off_x,
                                        (object.band_y + rect.y) * display.scale_y + display.off_y,
                                        rect.width * display.scale_x, rect.height * display.scale_y, true);
        if (!chart || !chart->has(BoxFlag::chart)) return;
        if (!rw_chart_hook.load || rw_chart_hook.load(*chart, name) != 0) scr_box_free(*chart);
    }
};

// Room on the window past the page's right and bottom frame lines, `right` and `bottom` pixels from its top left
// corner: a blank that shows nothing, but that the window's contents reach, so that its scroll bars reach past the
// frame lines as far as the page stands from the window's left and top edges, as the arrow keys do.
void leave_margin(screen_rec& screen, double right, double bottom, double width, double height) {
    const double x = right + 1;
    const double y = bottom + 1;
    const int line = std::clamp(static_cast<int>(y / display.cell_h), 0, max_screen_size - 1);
    const int column = std::clamp(static_cast<int>(x / display.cell_w), 0, max_screen_size - 1);
    label_rec& blank = scr_label_create(screen, line, column, 1, page_attribute, " ");
    blank.transparent = true;
    set_number(blank, PR_GUI_START_COLUMN, x / display.cell_w);
    set_number(blank, PR_GUI_START_ROW, y / display.cell_h);
    set_number(blank, PR_GUI_WIDTH, width / display.cell_w);
    set_number(blank, PR_GUI_HEIGHT, height / display.cell_h);
}

void fit_to_window(int32_t page_width, int32_t page_height) {
    double factor = 1.0;
    display.off_x = display.off_y = display.cell_w;
    if (display.mode != Zoom::actual_size && display_hook && current_screen) {
        WindowViewport window{.screen = current_screen};
        if (send_notice(PX_EV_VIEWPORT_GET, 0, window) != 0) {
            sm_flush();
            send_notice(PX_EV_VIEWPORT_GET, 0, window);
        }
        // A minimised window comes back at the size it had, and no resize function hears of that.
        if (send_notice(PX_EV_FORWARD_321, window_state_query, current_screen) != window_state_minimised)
            display.shown_window = window;
        else if (display.shown_window)
            window = *display.shown_window;
        // The page, its offset and its frame lines stay clear of the edge the window's scroll bars would take, so
        // that a whole page shows without them.
        const double aw = std::max(window.width - window_margin - display.cell_w, 1.0);
        const double ah = std::max(window.height - window_margin - display.cell_w, 1.0);
        const double fx = aw / page_width / display.base_x;
        const double fy = ah / page_height / display.base_y;
        if (fy < fx) {
            factor = fy;
            display.off_x = std::trunc(std::trunc(aw - page_width * display.base_x * factor) / 2);
        } else {
            factor = fx;
            display.off_y = std::trunc(std::trunc(ah - page_height * display.base_y * factor) / 2);
        }
    }
    display.scale_x = factor * display.base_x;
    display.scale_y = factor * display.base_y;
}

int draw_record(PageDrawer& drawer, MetaRecord type, rw_metafile_object* object) {
    if (type == MetaRecord::band_end || type == MetaRecord::page_end) {
        drawer.flush();
        return 0;
    }
    if (!object || !object->item) return 0;
    switch (type) {
        case MetaRecord::text: drawer.text(*object); break;
        case MetaRecord::line: drawer.line(*object); break;
        case MetaRecord::picture: drawer.picture(*object); break;
        case MetaRecord::file: drawer.graph(*object); break;
        default: break;
    }
    return 0;
}

int show_page(rw_metafile_reader& metafile, PresenterState* state) {
    if (!current_screen || !state) return 0;
    screen_rec& screen = *current_screen;
    delete_files(*state);
    clear_page(screen);
    // A window's first layout places its objects by their lines and columns, as a screen's are placed, and the texts
    // of a page shown whole lie closer than that: laid out before its first such page, the window leaves the page's
    // objects where the page puts them.
    if (display.mode != Zoom::actual_size && !std::exchange(display.laid_out_empty, true)) sm_flush();
    const int32_t page_width = metafile.info(MetaInfo::page_width);
    const int32_t page_height = metafile.info(MetaInfo::page_height);
    if (page_width <= 0 || page_height <= 0) {
        send_notice(PX_EV_FORM_FIT_CONTENTS, 0, screen);
        return 0;
    }
    fit_to_window(page_width, page_height);
    const double wp = std::trunc(page_width * display.scale_x);
    const double hp = std::trunc(page_height * display.scale_y);
    draw_rectangle(screen, display.off_x, display.off_y, wp, 0, false);
    draw_rectangle(screen, display.off_x, display.off_y + hp, wp, 0, false);
    draw_rectangle(screen, display.off_x, display.off_y, 0, hp, false);
    draw_rectangle(screen, display.off_x + wp, display.off_y, 0, hp, false);
    // A page shown whole fits the window with room to spare; one at its size may be larger and scroll.
    if (display.mode == Zoom::actual_size && display.templates.loaded)
        leave_margin(screen, display.off_x + wp, display.off_y + hp, display.off_x, display.off_y);
    display.page_right = display.off_x + page_width * display.scale_x;
    display.off_x += std::trunc(metafile.info(MetaInfo::left) * display.scale_x);
    display.off_y += std::trunc(metafile.info(MetaInfo::top) * display.scale_y);

    PageDrawer drawer{screen, *state, {}, {}};
    metafile.page_walk([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
        return draw_record(drawer, type, object);
    });
    drawer.flush();
    // A page shown whole after one at its size leaves the window nothing to scroll over.
    send_notice(PX_EV_FORM_FIT_CONTENTS, 0, screen);
    return 0;
}

// No document to draw from: nothing of the last page stays, and the window has nothing to scroll over.
int show_no_page(PresenterState* state) {
    if (!current_screen || !state) return 0;
    delete_files(*state);
    clear_page(*current_screen);
    send_notice(PX_EV_FORM_FIT_CONTENTS, 0, *current_screen);
    return 0;
}

// Draws what follows the present position of the metafile onto the page on show, in its placement and scale.
int show_rest(rw_metafile_reader& metafile, PresenterState* state) {
    if (!current_screen || !state) return 0;
    PageDrawer drawer{*current_screen, *state, {}, {}};
    metafile.scan([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
        return draw_record(drawer, type, object);
    });
    drawer.flush();
    return 0;
}

void open_templates(screen_rec& viewer) {
    Templates& templates = display.templates;
    templates = {};
    const ScreenHandle handle = viewer.handle;
    {
        const ScopedValue internal(scr_internal_open, 1);
        if (sm_r_at_cur(rw_viewer_template_screen) != 0 || !current_screen ||
            current_screen->name != rw_viewer_template_screen)
            return;
    }
    screen_rec& source = *current_screen;
    const auto keep = [&](const char* name) -> box_rec* {
        box_rec* model = scr_box_by_name(name, source);
        if (!model) return nullptr;
        box_rec& copy = scr_box_copy(viewer, *model);
        copy.hidden = HiddenState::always_hidden;
        return &copy;
    };
    templates.chart = keep("chart_template");
    templates.box = keep("box_template");
    templates.horizontal = keep("hline_template");
    templates.vertical = keep("vline_template");
    templates.loaded = true;
    sm_close_window();
    if (!is_current_screen(handle)) templates = {};
}

void close_templates() {
    Templates& templates = display.templates;
    if (current_screen) {
        for (box_rec* box : {templates.chart, templates.box, templates.horizontal, templates.vertical})
            if (box && box->owner == current_screen) scr_box_free(*box);
    }
    templates = {};
}

int open(void* state) {
    display.faces.clear();
    display.shown_window.reset();
    display.laid_out_empty = false;
    if (rw_gui_hook) {
        rw_call_gui(GuiOp::resolution_x, nullptr, &display.base_x);
        rw_call_gui(GuiOp::resolution_y, nullptr, &display.base_y);
        display.scale_x = display.base_x;
        display.scale_y = display.base_y;
    }
    rw_windows_hide(true);
    sm_flush();
    int x = 0;
    int y = 0;
    if (rw_cell_position && rw_cell_position(1, 1, &x, &y) == 0 && x > 0 && y > 0) {
        display.cell_w = x;
        display.cell_h = y;
    }
    if (state) *static_cast<void**>(state) = new PresenterState;
    if (current_screen) open_templates(*current_screen);
    return 0;
}

int close(void* state) {
    if (state) {
        void*& word = *static_cast<void**>(state);
        if (auto* presenter = static_cast<PresenterState*>(word)) {
            delete_files(*presenter);
            delete presenter;
        }
        word = nullptr;
    }
    rw_call_gui(GuiOp::presenter_closed);
    close_templates();
    rw_windows_hide(false);
    return 0;
}

}  // namespace

int rw_graphic_presenter(ViewOp op, void* metafile, void* state) {
    auto* reader = static_cast<rw_metafile_reader*>(metafile);
    switch (op) {
        case ViewOp::open: return open(state);
        case ViewOp::show_page:
            if (!reader) return show_no_page(static_cast<PresenterState*>(state));
            return show_page(*reader, static_cast<PresenterState*>(state));
        case ViewOp::close: return close(state);
        case ViewOp::show_rest: return reader ? show_rest(*reader, static_cast<PresenterState*>(state)) : 0;
        case ViewOp::actual_size: display.mode = Zoom::actual_size; return 0;
        case ViewOp::whole_page: display.mode = Zoom::whole_page; return 0;
        case ViewOp::is_whole_page: return display.mode == Zoom::whole_page ? 1 : 0;
    }
    return 0;
}

}  // namespace kov
