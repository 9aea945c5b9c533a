#include "java/web/web_properties.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <kov/properties.h>
#include <kov/web.h>

#include "fields/constants.h"
#include "java/web/html_names.h"
#include "objects/box.h"
#include "objects/item_list.h"
#include "objects/label.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/app_hook.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

// How a web property keeps its value.
enum class Store : std::uint8_t {
    text,           // one item
    lines,          // an item for each value, addressed by the value's number
    flag,           // the item "1" while true
    inverted_flag,  // the item "1" while false
    scrolling,      // 0, 1, or 2 while there is no item
};

// Where the value of a web property of a screen object lives: an item of the web code with this sub-code.
struct WebItem {
    int property;
    std::uint8_t sub_code;
    Store store;
};

constexpr WebItem web_items[] = {
    {PR_LINK, 31, Store::text},
    {PR_JAVASCRIPT, 32, Store::lines},
    {PR_HTML_TEMPLATE, 33, Store::text},
    {PR_ON_BLUR, 34, Store::text},
    {PR_ON_CHANGE, 35, Store::text},
    {PR_ON_CLICK, 36, Store::text},
    {PR_ON_FOCUS, 37, Store::text},
    {PR_ON_LOAD, 38, Store::text},
    {PR_ON_MOUSE_OVER, 39, Store::text},
    {PR_ON_SELECT, 40, Store::text},
    {PR_ON_SUBMIT, 41, Store::text},
    {PR_ON_UNLOAD, 42, Store::text},
    {PR_PREFIX_MARKUP, 43, Store::lines},
    {PR_ATTRIBUTES, 44, Store::text},
    {PR_SUFFIX_MARKUP, 45, Store::lines},
    {PR_HEAD_MARKUP, 46, Store::text},
    {PR_BODY_ATTRIBUTES, 47, Store::text},
    {PR_FORM_ATTRIBUTES, 48, Store::text},
    {PR_IMAGE_MAP, 49, Store::text},
    {PR_SECURE_POST, 50, Store::flag},
    {PR_LINK_ATTRIBUTES, 51, Store::text},
    {PR_AUTO_EXPAND, 52, Store::flag},
    {PR_TARGET, 53, Store::text},
    {PR_DISPLAY_WINDOW, 54, Store::text},
    {PR_EXPORT_TO_HTML, 55, Store::flag},
    {PR_TARGET_DEFAULT, 56, Store::text},
    {PR_ON_MOUSE_OUT, 57, Store::text},
    {PR_SCROLL_BUTTONS, 58, Store::inverted_flag},
    {PR_INS_DEL_BUTTONS, 59, Store::inverted_flag},
    {PR_JAVA_CLASS, 60, Store::text},
    {PR_CODEBASE, 61, Store::text},
    {PR_VBSCRIPT, 62, Store::lines},
    {PR_SUBMIT, 63, Store::inverted_flag},
    {PR_STYLESHEET_SOURCE, 64, Store::text},
    {PR_STYLESHEET_TYPE, 65, Store::text},
    {PR_STYLESHEET_DATA, 66, Store::text},
    {PR_STYLESHEET_LINK, 67, Store::text},
    {PR_RADIO_BUTTONS, 68, Store::inverted_flag},
    {PR_ITEM_LINK, 69, Store::lines},
    {PR_FRAME_NOFRAMES, 70, Store::text},
    {PR_FRAME_NOBORDER, 71, Store::flag},
    {PR_FRAME_SCROLLING, 72, Store::scrolling},
    {PR_FRAME_NORESIZE, 73, Store::flag},
    {PR_FRAME_MARGIN_HEIGHT, 74, Store::text},
    {PR_FRAME_MARGIN_WIDTH, 75, Store::text},
    {PR_FRAME_SPACING, 76, Store::text},
    {PR_NO_NBSP, 77, Store::flag},
};

const WebItem* web_item_of(int property) {
    const auto found = std::ranges::find(web_items, property, &WebItem::property);
    return found != std::end(web_items) ? &*found : nullptr;
}

// The longest text a web item takes: its item holds the sub-code, the text and the terminator.
constexpr std::size_t max_web_text = 251;
constexpr int text_too_long = PR_E_ITEM_RANGE;

std::uint8_t sub_code_of(const prop_request_rec& request) { return static_cast<std::uint8_t>(request.row->argument); }
int value_number(const prop_request_rec& request) { return std::max(request.index, 1); }

// The texts of the items of the web code with this sub-code, in order.
std::vector<std::string_view> web_texts(const object_rec& object, std::uint8_t sub_code) {
    std::vector<std::string_view> texts;
    for (const item_rec item : object.items) {
        if (item.code == ItemCode::web && item.byte(0) == sub_code) texts.push_back(item.text(1));
    }
    return texts;
}

std::optional<std::string_view> web_text(const object_rec& object, std::uint8_t sub_code) {
    const std::optional<item_rec> item = scr_item_get_sub(object.items, ItemCode::web, sub_code);
    if (!item) return std::nullopt;
    return item->text();
}

int remove_item(object_rec& object, ItemCode code, std::uint8_t sub_code) {
    scr_item_set_sub(object.items, code, sub_code, std::nullopt);
    return 0;
}

bool reads_as_true(std::optional<std::string_view> text) {
    if (!text) return false;
    double number = 0;
    const char* const end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    return error == std::errc() && number != 0;
}

// Text properties.

int get_text(prop_request_rec& request) {
    const std::vector<std::string_view> texts = web_texts(*request.object, sub_code_of(request));
    const auto number = static_cast<std::size_t>(value_number(request));
    if (number > texts.size()) {
        if (request.row->flags.has(PropFlag::multi_valued) && number > 1) return PR_E_INDEX;
        request.value.text.clear();
        return 0;
    }
    request.value.text = texts[number - 1];
    return 0;
}

int set_text(prop_request_rec& request) {
    const std::string& text = request.value.text;
    if (text.size() > max_web_text) return text_too_long;
    object_rec& object = *request.object;
    const std::uint8_t sub_code = sub_code_of(request);
    if (!request.row->flags.has(PropFlag::multi_valued)) {
        if (text.empty()) return remove_item(object, ItemCode::web, sub_code);
        return object.items.set_sub_text(ItemCode::web, sub_code, text) ? 0 : PR_E_MALLOC;
    }
    const int number = value_number(request);
    if (!text.empty()) return scr_item_put(object.items, ItemCode::web, sub_code, number, text) == 0 ? 0 : PR_E_MALLOC;
    // An empty value takes its item out; the others keep their order.
    std::vector<std::string> kept;
    for (const std::string_view line : web_texts(object, sub_code)) kept.emplace_back(line);
    if (static_cast<std::size_t>(number) > kept.size()) return 0;
    kept.erase(kept.begin() + (number - 1));
    scr_item_set_sub(object.items, ItemCode::web, sub_code, std::nullopt);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        scr_item_put(object.items, ItemCode::web, sub_code, static_cast<int>(i) + 1, kept[i]);
    }
    return 0;
}

// Flags, plain and inverted.

bool is_inverted(const prop_request_rec& request) {
    return web_item_of(request.property)->store == Store::inverted_flag;
}

int get_flag(prop_request_rec& request) {
    const bool stored = reads_as_true(web_text(*request.object, sub_code_of(request)));
    request.value.integer = stored != is_inverted(request);
    return 0;
}

int set_flag(prop_request_rec& request) {
    const bool store = (request.value.integer != 0) != is_inverted(request);
    object_rec& object = *request.object;
    const std::uint8_t sub_code = sub_code_of(request);
    if (store == reads_as_true(web_text(object, sub_code))) return 0;
    if (!store) return remove_item(object, ItemCode::web, sub_code);
    return object.items.set_sub_text(ItemCode::web, sub_code, "1") ? 0 : PR_E_MALLOC;
}

// A frame's scroll bars: 0 never, 1 always, 2 as needed.

constexpr int scrolling_auto = 2;

std::optional<int> number_of(std::string_view text) {
    double number = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || text.empty()) return std::nullopt;
    return static_cast<int>(number);
}

int get_scrolling(prop_request_rec& request) {
    const std::optional<std::string_view> text = web_text(*request.object, sub_code_of(request));
    request.value.integer = text ? number_of(*text).value_or(0) : scrolling_auto;
    return 0;
}

int set_scrolling(prop_request_rec& request) {
    const int value = request.value.integer;
    if (value < 0 || value > scrolling_auto) return PR_E_VALUE;
    object_rec& object = *request.object;
    const std::uint8_t sub_code = sub_code_of(request);
    if (value == scrolling_auto) return remove_item(object, ItemCode::web, sub_code);
    return object.items.set_sub_text(ItemCode::web, sub_code, value == 1 ? "1" : "0") ? 0 : PR_E_MALLOC;
}

// A frame set's row heights and column widths, one item for each row (column) counted from 0.

std::optional<std::uint8_t> frame_index(const prop_request_rec& request) {
    const auto code = static_cast<ItemCode>(request.row->argument);
    const int count = prop_fetch_int(
        {obj_id_of(*request.object), code == ItemCode::web_row ? PR_SPLITTER_ROWS : PR_SPLITTER_COLUMNS});
    const int number = request.index;
    if (count <= 1 || number < 1 || number > count) return std::nullopt;
    return static_cast<std::uint8_t>(number - 1);
}

int get_frame_size(prop_request_rec& request) {
    const std::optional<std::uint8_t> index = frame_index(request);
    if (!index) return PR_E_INDEX;
    const auto item = scr_item_get_sub(request.object->items, static_cast<ItemCode>(request.row->argument), *index);
    request.value.text = item ? item->text() : "";
    return 0;
}

int set_frame_size(prop_request_rec& request) {
    const std::optional<std::uint8_t> index = frame_index(request);
    if (!index) return PR_E_INDEX;
    if (request.value.text.size() > max_web_text) return text_too_long;
    const auto code = static_cast<ItemCode>(request.row->argument);
    if (request.value.text.empty()) return remove_item(*request.object, code, *index);
    return request.object->items.set_sub_text(code, *index, request.value.text) ? 0 : PR_E_MALLOC;
}

// The application's values.

struct ApplicationValues {
    std::string web_id;
    std::string previous_form;
    std::optional<std::string> js_alert;
    std::int32_t html_max_loop = 1000;
    std::int32_t html_max_nest = 20;
    std::int32_t secure_post = 9999;
    std::int32_t alt_as_tooltips = 0;
    std::int32_t use_tooltips = 0;
    std::int32_t generate_ids = 0;
    std::int32_t old_template_messages = 0;
};

ApplicationValues& application_values() {
    static ApplicationValues values;
    return values;
}

std::int32_t* setting_of(int property) {
    ApplicationValues& values = application_values();
    switch (property) {
        case PR_HTML_MAX_LOOP: return &values.html_max_loop;
        case PR_HTML_MAX_NEST: return &values.html_max_nest;
        case PR_SECURE_POST: return &values.secure_post;
        case PR_WEB_ALT_AS_TOOLTIPS: return &values.alt_as_tooltips;
        case PR_WEB_USE_TOOLTIPS: return &values.use_tooltips;
        case PR_WEB_GENERATE_IDS: return &values.generate_ids;
        case PR_WEB_OLD_TEMPLATE_MSGS: return &values.old_template_messages;
    }
    return nullptr;
}

int get_setting(prop_request_rec& request) {
    request.value.integer = *setting_of(request.property);
    return 0;
}

int set_setting(prop_request_rec& request) {
    *setting_of(request.property) = request.value.integer;
    return 0;
}

int get_web_id(prop_request_rec& request) {
    request.value.text = application_values().web_id;
    return 0;
}

int get_previous_form(prop_request_rec& request) {
    request.value.text = application_values().previous_form;
    return 0;
}

int get_js_alert(prop_request_rec& request) {
    request.value.text = application_values().js_alert.value_or("");
    return 0;
}

int set_js_alert(prop_request_rec& request) {
    std::optional<std::string>& alert = application_values().js_alert;
    if (request.value.text.empty())
        alert.reset();
    else
        alert = request.value.text;
    return 0;
}

// The control keys belong to the application, which answers through its hook.
constexpr int control_key_get = 0;
constexpr int control_key_set = 1;

int ask_application(prop_request_rec& request, int direction) {
    if (!app_hook) return PR_E_NO_HANDLER;
    return app_hook(AppRequest::web_control_key, direction, &request);
}

int get_control_key(prop_request_rec& request) { return ask_application(request, control_key_get); }
int set_control_key(prop_request_rec& request) { return ask_application(request, control_key_set); }

// Which objects carry which properties.

PropRow row_of(int property) {
    if (property == PR_FRAME_ROW_HEIGHT || property == PR_FRAME_COL_WIDTH) {
        const ItemCode code = property == PR_FRAME_ROW_HEIGHT ? ItemCode::web_row : ItemCode::web_column;
        return {property,
                PropType::text,
                get_frame_size,
                set_frame_size,
                static_cast<std::int64_t>(code),
                PropFlag::multi_valued};
    }
    const WebItem& item = *web_item_of(property);
    switch (item.store) {
        case Store::text: return {property, PropType::text, get_text, set_text, item.sub_code};
        case Store::lines: return {property, PropType::text, get_text, set_text, item.sub_code, PropFlag::multi_valued};
        case Store::flag:
        case Store::inverted_flag: return {property, PropType::yes_no, get_flag, set_flag, item.sub_code};
        case Store::scrolling: return {property, PropType::integer, get_scrolling, set_scrolling, item.sub_code};
    }
    return {};
}

constexpr int screen_properties[] = {
    PR_HTML_TEMPLATE,   PR_HEAD_MARKUP,     PR_BODY_ATTRIBUTES, PR_FORM_ATTRIBUTES,   PR_ON_LOAD,
    PR_ON_SUBMIT,       PR_ON_UNLOAD,       PR_SECURE_POST,     PR_JAVASCRIPT,        PR_JAVA_CLASS,
    PR_DISPLAY_WINDOW,  PR_TARGET_DEFAULT,  PR_VBSCRIPT,        PR_STYLESHEET_SOURCE, PR_STYLESHEET_TYPE,
    PR_STYLESHEET_DATA, PR_STYLESHEET_LINK, PR_FRAME_NOFRAMES,  PR_NO_NBSP,
};

constexpr int label_properties[] = {
    PR_LINK,          PR_IMAGE_MAP,  PR_ON_MOUSE_OVER,   PR_ON_MOUSE_OUT,  PR_ON_CLICK,
    PR_PREFIX_MARKUP, PR_ATTRIBUTES, PR_LINK_ATTRIBUTES, PR_SUFFIX_MARKUP, PR_TARGET,
    PR_JAVASCRIPT,    PR_JAVA_CLASS, PR_VBSCRIPT,        PR_NO_NBSP,
};

constexpr int grid_properties[] = {
    PR_LINK,          PR_PREFIX_MARKUP, PR_ATTRIBUTES, PR_LINK_ATTRIBUTES, PR_SUFFIX_MARKUP,
    PR_AUTO_EXPAND,   PR_JAVASCRIPT,    PR_JAVA_CLASS, PR_SCROLL_BUTTONS,  PR_INS_DEL_BUTTONS,
    PR_RADIO_BUTTONS, PR_VBSCRIPT,      PR_NO_NBSP,
};

constexpr int splitter_properties[] = {PR_FRAME_ROW_HEIGHT, PR_FRAME_COL_WIDTH, PR_FRAME_NOBORDER, PR_FRAME_SPACING,
                                       PR_ATTRIBUTES};

constexpr int pane_properties[] = {PR_FRAME_SCROLLING,    PR_FRAME_NORESIZE, PR_FRAME_MARGIN_HEIGHT,
                                   PR_FRAME_MARGIN_WIDTH, PR_FRAME_NOBORDER, PR_ATTRIBUTES};

// The widget types of fields that carry a property, as bits by type.
constexpr std::uint32_t types(std::initializer_list<WidgetKind> kinds) {
    std::uint32_t bits = 0;
    for (const WidgetKind kind : kinds) bits |= 1u << static_cast<unsigned>(kind);
    return bits;
}

using enum WidgetKind;
constexpr std::uint32_t every_widget =
    types({dynamic_label, single_line_text, multiline_text, push_button, toggle_button, radio_button, check_box,
           option_menu, list_box, horizontal_scale, vertical_scale, combo_box, activex});
constexpr std::uint32_t text_like =
    types({single_line_text, multiline_text, option_menu, list_box, horizontal_scale, vertical_scale, combo_box});
constexpr std::uint32_t dynamic = types({dynamic_label});

struct FieldProperty {
    int property;
    std::uint32_t widgets;
};

constexpr FieldProperty field_properties[] = {
    {PR_LINK, dynamic},
    {PR_ITEM_LINK, dynamic},
    {PR_IMAGE_MAP, dynamic},
    {PR_ON_MOUSE_OVER, dynamic},
    {PR_ON_MOUSE_OUT, dynamic},
    {PR_LINK_ATTRIBUTES, dynamic},
    {PR_TARGET, dynamic},
    {PR_ON_CLICK, dynamic | types({push_button, toggle_button, radio_button, check_box, list_box})},
    {PR_ON_BLUR, text_like},
    {PR_ON_CHANGE, text_like},
    {PR_ON_FOCUS, text_like},
    {PR_ON_SELECT, types({single_line_text, multiline_text, horizontal_scale, vertical_scale, combo_box})},
    {PR_PREFIX_MARKUP, every_widget},
    {PR_SUFFIX_MARKUP, every_widget},
    {PR_JAVASCRIPT, every_widget},
    {PR_JAVA_CLASS, every_widget},
    {PR_VBSCRIPT, every_widget},
    {PR_EXPORT_TO_HTML, every_widget},
    {PR_NO_NBSP, every_widget},
    {PR_ATTRIBUTES, every_widget},
    {PR_HTML_NAME, every_widget},
    {PR_CODEBASE, types({activex})},
    {PR_SUBMIT, types({push_button})},
};

bool has_item(const object_rec& object, int property) {
    return web_text(object, web_item_of(property)->sub_code).has_value();
}

bool has_picture(object_rec& object) {
    const std::optional<std::string> picture = prop_fetch_str({obj_id_of(object), PR_ACTIVE_PIXMAP});
    return picture && !picture->empty();
}

// A link: its own, an image map, or for a dynamic label an item source with something in it.
bool has_link(const object_rec& object) {
    if (has_item(object, PR_LINK) || has_item(object, PR_IMAGE_MAP)) return true;
    if (object.kind != ObjectKind::field) return false;
    return std::ranges::any_of(web_texts(object, web_item_of(PR_ITEM_LINK)->sub_code), [](std::string_view text) {
        return text.find_first_not_of(' ') != std::string_view::npos;
    });
}

// Some properties of labels only mean something once the label shows a picture or leads somewhere.
int label_condition(prop_request_rec& request) {
    switch (request.property) {
        case PR_IMAGE_MAP:
        case PR_ATTRIBUTES: return has_picture(*request.object) ? 0 : PR_E_NO_HANDLER;
        case PR_ON_MOUSE_OVER:
        case PR_ON_MOUSE_OUT:
        case PR_ON_CLICK:
        case PR_LINK_ATTRIBUTES:
        case PR_TARGET: return has_link(*request.object) ? 0 : PR_E_NO_HANDLER;
    }
    return 0;
}

int check_label(prop_request_rec& request) { return label_condition(request); }

int check_field(prop_request_rec& request) {
    const auto& field = static_cast<const field_rec&>(*request.object);
    const auto found = std::ranges::find(field_properties, request.property, &FieldProperty::property);
    if (found == std::end(field_properties)) return 0;
    if ((found->widgets & (1u << static_cast<unsigned>(field.widget_kind))) == 0) return PR_E_NO_HANDLER;
    return field.widget_kind == WidgetKind::dynamic_label ? label_condition(request) : 0;
}

int check_grid(prop_request_rec& request) {
    const auto& box = static_cast<const box_rec&>(*request.object);
    if (!box.has(BoxFlag::grid)) return PR_E_NO_HANDLER;
    if (request.property == PR_LINK_ATTRIBUTES && !has_link(box)) return PR_E_NO_HANDLER;
    return 0;
}

const PropRow application_rows[] = {
    {PR_WEBID, PropType::text, get_web_id},
    {PR_PREVIOUS_FORM, PropType::text, get_previous_form},
    {PR_WEB_JS_ALERT, PropType::text, get_js_alert, set_js_alert},
    {PR_WEB_CONTROL_KEY, PropType::text, get_control_key, set_control_key, 0, PropFlag::multi_valued},
    {PR_WEB_CONTROL_KEYS, PropType::text, get_control_key, set_control_key},
    {PR_HTML_MAX_LOOP, PropType::integer, get_setting, set_setting},
    {PR_HTML_MAX_NEST, PropType::integer, get_setting, set_setting},
    {PR_SECURE_POST, PropType::integer, get_setting, set_setting},
    {PR_WEB_ALT_AS_TOOLTIPS, PropType::integer, get_setting, set_setting},
    {PR_WEB_USE_TOOLTIPS, PropType::integer, get_setting, set_setting},
    {PR_WEB_GENERATE_IDS, PropType::integer, get_setting, set_setting},
    {PR_WEB_OLD_TEMPLATE_MSGS, PropType::integer, get_setting, set_setting},
};

template <std::size_t N>
std::vector<PropRow> rows_of(const int (&properties)[N]) {
    std::vector<PropRow> rows;
    for (const int property : properties) rows.push_back(row_of(property));
    return rows;
}

constexpr PropName names[] = {
#define KOV_WEB_PROPERTY(constant, id, name) {#name, id},
#define KOV_CONSTANT(name, value)
#include <kov/web.def>
#undef KOV_CONSTANT
#undef KOV_WEB_PROPERTY
};

constexpr SymbolicConstant constants[] = {
#define KOV_WEB_PROPERTY(constant, id, name) {#constant, constant},
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/web.def>
#undef KOV_CONSTANT
#undef KOV_WEB_PROPERTY
};

// Which of the web properties the information hook counts, by the sub-code of their items.
bool unlimited(int property) {
    return property == PR_PREFIX_MARKUP || property == PR_SUFFIX_MARKUP || property == PR_JAVASCRIPT ||
           property == PR_VBSCRIPT || property == PR_WEB_CONTROL_KEY;
}

PropItemCountHook previous_hook = nullptr;

int pass_on(ItemCountQuery query, prop_request_rec& request) {
    return prop_item_count_pass_on(previous_hook, query, request);
}

// The number of the last value that is not blank.
int values_in_use(const object_rec& object, int property) {
    const std::vector<std::string_view> texts = web_texts(object, web_item_of(property)->sub_code);
    for (std::size_t i = texts.size(); i > 0; --i) {
        if (texts[i - 1].find_first_not_of(' ') != std::string_view::npos) return static_cast<int>(i);
    }
    return 0;
}

// The control keys that the application answers one by one, up to the first it refuses or leaves empty. A hook that
// answers every index, as one that does not look at it does, would give no end: the count also ends at a key answered
// before, and at the most values a property holds.
int control_keys_in_use(const prop_request_rec& first) {
    std::unordered_set<std::string> keys;
    int count = 0;
    while (count < prop_max_values) {
        prop_request_rec request = first;
        request.index = count + 1;
        request.value = std::string();
        if (get_control_key(request) != 0 || !request.value.convert_to(PropType::text)) break;
        if (request.value.text.empty() || !keys.insert(std::move(request.value.text)).second) break;
        ++count;
    }
    return count;
}

// A character geometry set on a text area or a list that also has a pixel geometry in web units: the pixels follow.
struct WebGeometry {
    int property;
    PxSetting value;
    PxSetting unit;
    int (*convert)(int value, int unit);
};

constexpr WebGeometry web_geometries[] = {
    {PR_START_ROW, PxSetting::pixel_top, PxSetting::cell_height, [](int v, int unit) { return (v - 1) * unit; }},
    {PR_START_COLUMN, PxSetting::pixel_left, PxSetting::cell_width, [](int v, int unit) { return (v - 1) * unit; }},
    {PR_END_ROW, PxSetting::pixel_bottom, PxSetting::cell_height, [](int v, int unit) { return v * unit - 1; }},
    {PR_END_COLUMN, PxSetting::pixel_right, PxSetting::cell_width, [](int v, int unit) { return v * unit - 1; }},
    {PR_LENGTH, PxSetting::pixel_width, PxSetting::cell_width, [](int v, int unit) { return v * unit; }},
    {PR_ARRAY_SIZE, PxSetting::pixel_height, PxSetting::cell_height, [](int v, int unit) { return v * unit; }},
    {PR_ONSCREEN_ROWS, PxSetting::pixel_height, PxSetting::cell_height, [](int v, int unit) { return v * unit; }},
};

// Whether the pixels of a widget followed a new character geometry.
bool follow_geometry(prop_request_rec& request) {
    const auto found = std::ranges::find(web_geometries, request.property, &WebGeometry::property);
    const auto* field = object_cast<field_rec>(request.object);
    if (found == std::end(web_geometries) || !field || !request.object->owner) return false;
    if (field->widget_kind != multiline_text && field->widget_kind != list_box) return false;
    object_rec& widget = *request.object;
    const std::optional<int> unit = number_of(scr_px_flag_get(*widget.owner, found->unit));
    if (scr_px_flag_get(widget, found->value).empty() || !unit) return false;
    PropValue value = request.value;
    if (!value.convert_to(PropType::integer)) return false;
    if (request.property == PR_LENGTH) scr_px_flag_set(widget, PxSetting::text_extent, "");
    scr_px_flag_set(widget, found->value, std::to_string(found->convert(value.integer, *unit)));
    return true;
}

// The files that a template may name.
constexpr std::string_view template_filter = "*.htm*";

}  // namespace

int web_info_hook(ItemCountQuery query, prop_request_rec& request) {
    const bool web = request.property > PR_WEB && request.property <= PR_NO_NBSP;
    switch (query) {
        case ItemCountQuery::maximum:
            if (unlimited(request.property)) return std::numeric_limits<int>::max();
            break;
        case ItemCountQuery::file_filter:
            if (request.property == PR_HTML_TEMPLATE) {
                request.value = std::string(template_filter);
                return 0;
            }
            break;
        case ItemCountQuery::geometry:
            if (follow_geometry(request)) return 0;
            break;
        case ItemCountQuery::in_use:
            if (request.property == PR_WEB_CONTROL_KEY) return control_keys_in_use(request);
            if (web && request.object && unlimited(request.property))
                return values_in_use(*request.object, request.property);
            break;
        case ItemCountQuery::current: break;
    }
    return pass_on(query, request);
}

void web_set_id(std::string_view id) { application_values().web_id = id; }
void web_set_previous_form(std::string_view form) { application_values().previous_form = form; }

void web_props_register() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;
    static const std::vector<PropRow> screen_rows = rows_of(screen_properties);
    static const std::vector<PropRow> label_rows = rows_of(label_properties);
    static const std::vector<PropRow> grid_rows = rows_of(grid_properties);
    static const std::vector<PropRow> splitter_rows = rows_of(splitter_properties);
    static const std::vector<PropRow> pane_rows = rows_of(pane_properties);
    static const std::vector<PropRow> field_rows = [] {
        std::vector<PropRow> rows;
        for (const FieldProperty& property : field_properties) {
            rows.push_back(property.property == PR_HTML_NAME ? html_name_field_row() : row_of(property.property));
        }
        return rows;
    }();
    static const PropRow group_rows[] = {html_name_group_row()};
    static const std::array specs{
        prop_spec_rec{ObjectKind::screen, screen_rows},
        prop_spec_rec{ObjectKind::label, label_rows, check_label},
        prop_spec_rec{ObjectKind::box, grid_rows, check_grid},
        prop_spec_rec{ObjectKind::field, field_rows, check_field},
        prop_spec_rec{ObjectKind::group, group_rows},
        prop_spec_rec{ObjectKind::splitter, splitter_rows},
        prop_spec_rec{ObjectKind::pane, pane_rows},
        prop_spec_rec{ObjectKind::application, application_rows},
    };
    prop_register_tables(names, specs, PR_WEB);
    ref_register_constants(constants);
}

void web_info_hook_install() { prop_item_count_hook_install(web_info_hook, previous_hook); }

}  // namespace kov

using namespace kov;

void sm_web_set_id(const char* id) try { web_set_id(text_view(id)); }
KOV_BOUNDARY_VOID

void sm_web_set_previous_form(const char* form) try { web_set_previous_form(text_view(form)); }
KOV_BOUNDARY_VOID
