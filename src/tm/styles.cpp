// Styles and modalities: the built-in tables, those loaded from "styles.sty", the choice of a widget's style for a
// mode and its application to widgets and menu items.
#include "tm/styles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kov/display_attributes.h>
#include <kov/fields.h>
#include <kov/menus.h>
#include <kov/tm.h>

#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "fields/reference.h"
#include "kpl/calls.h"
#include "kpl/trace/trace_hook.h"
#include "menus/arrays/items.h"
#include "menus/menu/manager.h"
#include "menus/menu/records.h"
#include "menus/menu/scripts.h"
#include "objects/attributes.h"
#include "objects/colors.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "objects/options.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/qz/search.h"
#include "runtime/qz/stream.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/objects/buttons.h"
#include "tm/properties.h"
#include "tm/state.h"

namespace kov {
namespace {

enum class Activation : std::uint8_t { leave = 0, activate = 1, deactivate = 2 };

struct tm_style_rec {
    std::string name;
    int color_mask = 0;
    int color_value = 0;
    int protection_mask = 0;
    int protection_value = 0;
    Activation activation = Activation::leave;
    int edit = 0;
    std::string function;
};

struct tm_modality_rec {
    std::string name;
    std::array<std::string, 6> styles;
};

constexpr int protect_entry = 1, protect_tab = 2, protect_clear = 4;
// What a colour mask touches of the display attribute: the foreground colour with its highlight, and everything that
// describes the background.
constexpr int foreground_bits = HILIGHT | COLOR;
constexpr int background_bits = B_BACKATT;
// A style's edit is a bit number in the low 15 bits of its number.
constexpr int edit_bit_mask = 0x7fff;
// Submenus nest no deeper; a menu that names itself as its own submenu ends there.
constexpr int deepest_submenu = 16;
constexpr int protect_all = protect_entry | protect_tab | protect_clear;

const std::vector<tm_style_rec>& builtin_styles() {
    static const std::vector<tm_style_rec> styles{
        {"edit"},
        {"visit", 0, 0, protect_entry | protect_clear, protect_entry | protect_clear},
        {"change"},
        {"@ovi", 0, 0, protect_entry | protect_clear, protect_entry | protect_clear},
        {"active", 0, 0, 0, 0, Activation::activate},
        {"inactive", 0, 0, 0, 0, Activation::deactivate},
        {"show", 0, 0, protect_all, protect_all},
        {"@oprot", 0, 0, protect_all, protect_all},
        {"all_def"},
    };
    return styles;
}

const std::vector<tm_modality_rec>& builtin_modalities() {
    static const std::vector<tm_modality_rec> modalities{
        {"primary_key", {"edit", "edit", "visit", "visit", "edit", "edit"}},
        {"updatable", {"edit", "edit", "visit", "change", "edit", "edit"}},
        {"non_updatable", {"edit", "show", "visit", "show", "show", "edit"}},
        {"new_button", {"active", "inactive", "active", "inactive", "inactive", "inactive"}},
        {"continue_button", {"inactive", "inactive", "active", "active", "active", "inactive"}},
        {"continue_view_button", {"inactive", "inactive", "active", "inactive", "inactive", "inactive"}},
        {"clear_button", {"active", "active", "active", "active", "active", "inactive"}},
        {"close_button", {"inactive", "active", "active", "active", "active", "inactive"}},
        {"copy_button", {"active", "active", "active", "active", "active", "inactive"}},
        {"save_button", {"inactive", "active", "inactive", "active", "active", "inactive"}},
        {"save_immed_button", {"active", "active", "inactive", "active", "active", "inactive"}},
        {"view_button", {"active", "inactive", "active", "inactive", "inactive", "inactive"}},
        {"view_once_button", {"active", "inactive", "inactive", "inactive", "inactive", "inactive"}},
        {"delete_button", {"inactive", "inactive", "inactive", "active", "active", "inactive"}},
        {"", {"all_def", "all_def", "all_def", "all_def", "all_def", "all_def"}},
    };
    return modalities;
}

struct Loaded {
    std::vector<tm_style_rec> styles;
    std::vector<tm_modality_rec> modalities;
};
Loaded loaded;
bool styles_on = true;

template <typename Record>
const Record* find_named(const std::vector<Record>& records, std::string_view name) {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const Record& record) { return rt_compare_caseless(record.name, name) == 0; });
    return found == records.end() ? nullptr : &*found;
}

template <typename Record>
void replace_or_append(std::vector<Record>& records, Record record) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const Record& other) {
        return rt_compare_caseless(other.name, record.name) == 0;
    });
    if (found == records.end()) {
        records.push_back(std::move(record));
    } else {
        *found = std::move(record);
    }
}

// The saved look of a widget, from before any transaction restyled it.
struct tm_field_look_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::saved_look;
    int attribute = 0;
    int protection = 0;
    int edit = 0;
    bool required = false;
    bool selected = false;
    ColorSpec foreground;
    ColorSpec background;
};

const tm_field_look_rec& look_of(const field_rec& field) {
    static const tm_field_look_rec none;
    const tm_field_look_rec* const look = attr_find<tm_field_look_rec>(field);
    return look ? *look : none;
}

bool is_yes_text(const std::optional<std::string>& text) { return tm_is_yes(text); }

std::string member_column(const field_rec& field) { return std::string(tm_item_text(field, DM_COLUMN).value_or("")); }

const table_view_rec* table_view_of(const field_rec& field) {
    if (field.table_view) return field.table_view;
    if (!field.owner) return nullptr;
    for (const auto& view : field.owner->table_views) {
        const auto& members = view->members;
        if (std::find(members.begin(), members.end(), &field) != members.end()) return view.get();
    }
    return nullptr;
}

// The modality that a widget takes when its class says nothing.
std::string default_modality(const field_rec& field) {
    if (tm_is_yes(std::optional<std::string>(tm_item_text(field, DM_VERCOL).value_or("")))) {
        return "non_updatable";
    }
    const table_view_rec* const view = table_view_of(field);
    if (!view) return "-none-";
    if (!is_yes_text(tv_prop_text(*view, DM_UPDATABLE))) return "non_updatable";
    const std::string column = member_column(field);
    for (int n = 0, count = tv_prop_count(*view, DM_PKEY); n < count; ++n) {
        if (!column.empty() && tv_prop_text(*view, DM_PKEY, n) == column) return "primary_key";
    }
    return "updatable";
}

// The style of a modality for a mode; null for none.
const tm_style_rec* style_of_modality(std::string_view modality, int mode) {
    const auto by_loaded = [&](std::string_view name) -> const tm_style_rec* {
        const tm_modality_rec* const found = find_named(loaded.modalities, name);
        if (!found) return nullptr;
        const std::string& style = found->styles[static_cast<std::size_t>(mode)];
        if (const tm_style_rec* const own = find_named(loaded.styles, style)) return own;
        return find_named(builtin_styles(), style);
    };
    const auto by_name = [&](std::string_view name) -> const tm_style_rec* {
        if (find_named(loaded.modalities, name)) return by_loaded(name);
        const tm_modality_rec* const builtin = find_named(builtin_modalities(), name);
        if (!builtin) return nullptr;
        return find_named(builtin_styles(), builtin->styles[static_cast<std::size_t>(mode)]);
    };
    const tm_modality_rec* const named = find_named(loaded.modalities, modality)
                                             ? find_named(loaded.modalities, modality)
                                             : find_named(builtin_modalities(), modality);
    if (!named || named->styles[static_cast<std::size_t>(mode)].starts_with("-none-")) return by_name("");
    return by_name(modality);
}

const tm_style_rec* style_of_widget(const field_rec& field, int mode) {
    std::string modality(tm_item_text(field, DM_MODALITY).value_or(""));
    if (modality.empty() || rt_compare_caseless(modality, "-default-") == 0) modality = default_modality(field);
    if (rt_compare_caseless(modality, "-none-") == 0) return nullptr;
    return style_of_modality(modality, mode);
}

// Calls a style's function with its arguments as values, so that no name can end its argument early. The debugger
// sees the call as a text, in which the style's name and the arguments `quoted` stand in quotes.
int call_style_function(const tm_style_rec& style, const std::vector<std::string>& arguments,
                        std::initializer_list<std::size_t> quoted = {}) {
    std::string text = style.function;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        const bool in_quotes = n == 0 || std::ranges::find(quoted, n) != quoted.end();
        text += in_quotes ? " '" + arguments[n] + "'" : " " + arguments[n];
    }
    trace_transaction(StatementTrace::start, text.c_str());
    // The function may change what the refresh after restyling would not redraw.
    const StoredItemNotices announced(false);
    const CallResult result = kpl_call_proc_with_values(style.function, arguments, CallOption::quiet);
    int answer = 0;
    if (!result) {
        trace_transaction(StatementTrace::error, sm_msg_get(result.error));
        answer = result.error;
    } else if (result.value.type == CalcType::integer) {
        answer = result.value.integer;
    }
    trace_transaction(StatementTrace::end, text.c_str());
    return answer;
}

constexpr int protection_bits[] = {N_EPROTECT, N_TPROTECT, N_CPROTECT, N_VPROTECT};
constexpr int edit_bits[] = {N_DIGIT, N_YES_NO, N_ALPHA, N_NUMERIC, N_ALPHNUM, N_FCMASK, N_EDMASK};

bool is_word_wrapped(const field_rec& field) {
    const std::optional<reference_rec> reference = ref_resolve(field.number());
    return reference && reference->is_word_wrapped();
}

// A colour side that the style's mask leaves alone goes back to how the widget stated it before; one that the mask
// touches follows the display attribute. Only a change is written, so that restyling rows redraws nothing twice.
void restore_color_side(field_rec& field, ColorSide side, const ColorSpec& saved, bool by_attribute) {
    const ColorSpec now = obj_widget_color_attr(field, side);
    const ColorType type = by_attribute ? ColorType::basic : saved.type;
    const bool named = type == ColorType::extended;
    if (now.type == type && (!named || now.text == saved.text)) return;
    const ObjectId id = obj_id_of(field);
    if (named) {
        prop_store({id, side == ColorSide::background ? PR_BG_COLOR_NAME : PR_FG_COLOR_NAME}, saved.text);
    } else {
        prop_store({id, side == ColorSide::background ? PR_BG_COLOR_TYPE : PR_FG_COLOR_TYPE}, static_cast<int>(type));
    }
}

// The style's colours on the whole widget (occurrence 0) or on one occurrence.
void apply_color(field_rec& field, const tm_style_rec& style, const tm_field_look_rec& look, int occurrence) {
    const auto attribute =
        static_cast<DisplayAttribute>((look.attribute & ~style.color_mask) | (style.color_value & style.color_mask));
    // A widget with no saved look and a style with no colour keep what they show.
    if (look.attribute == 0 && style.color_mask == 0) return;
    const ScopedValue by_occurrence(options[ENTEXT_OPTION], 1);
    restore_color_side(field, ColorSide::background, look.background, (style.color_mask & background_bits) != 0);
    restore_color_side(field, ColorSide::foreground, look.foreground, (style.color_mask & foreground_bits) != 0);
    if (occurrence > 0) {
        if (const std::optional<reference_rec> reference = ref_from_field(field, occurrence)) {
            fld_set_occurrence_attr(*reference, attribute);
        }
        return;
    }
    // The whole widget: occurrences lose their own attributes and every element shows the new one.
    if (std::optional<reference_rec> reference = ref_from_field(field, 1)) {
        for (int at = 1, stored = fld_stored_occurrences(field); at <= stored; ++at) {
            if (ref_seek_occurrence(*reference, at) && ref_fetch(*reference).own_attribute != 0) {
                fld_set_occurrence_attr(*reference, 0);
            }
        }
    }
    // Setting an attribute gives an element that attribute's colours in place of its own, such as its container's:
    // an element whose attribute stays is left alone.
    for (const element_rec& element : field.elements) {
        if (element.file_attribute != attribute) fld_set_element_attr(ref_from_element(element), attribute);
    }
}

// Gives one occurrence exactly the protection `bits`. Only what differs is written: restyling fetched rows then
// announces a row at most once, and a row that keeps its protection not at all.
void protect_occurrence(const field_rec& field, int occurrence, int bits) {
    const std::optional<reference_rec> reference = ref_from_field(field, occurrence);
    if (!reference) return;
    int now = 0;
    for (std::size_t i = 0; i < std::size(protection_bits); ++i) {
        if (fld_bitop_ref(*reference, BIT_TST, protection_bits[i]) == 1) now |= 1 << i;
    }
    if (const int lifted = now & ~bits) fld_set_occurrence_protection(*reference, lifted, false);
    if (const int added = bits & ~now) fld_set_occurrence_protection(*reference, added, true);
}

int apply_style(field_rec& field, const tm_style_rec& style, int mode, int occurrence) {
    const int number = field.number();
    const int kind = static_cast<int>(field.widget_kind);
    if (occurrence > 0) {
        int last = sm_finquire(number, FD_LUID);
        if (last <= 0) last = fld_max_occurrences(field);
        if (occurrence > last) return 0;
    }
    const tm_field_look_rec& look = look_of(field);
    const bool wrapped = is_word_wrapped(field);
    const bool whole = occurrence == 0 || wrapped;
    const bool text_like = kind <= 3;
    const bool selectable = kind >= 4 && kind <= 7;
    const bool protectable = text_like || (kind >= 8 && kind <= 12);
    if (!text_like && !selectable && !protectable) return 0;

    if (style.color_mask != 0 || whole) apply_color(field, style, look, whole ? 0 : occurrence);
    if (protectable) {
        const int bits = (look.protection & ~style.protection_mask) | (style.protection_value & style.protection_mask);
        const bool elements = dm_set_tm_protect_elements(-1) == 1;
        if (occurrence > 0 && !wrapped && !elements) {
            protect_occurrence(field, occurrence, bits);
        } else if (occurrence <= 1) {
            sm_t_bitop(number, BIT_CLR, N_ALLPROTECT);
            sm_t_bitop(number, BIT_CLR, N_OPROTECT);
            for (std::size_t i = 0; i < std::size(protection_bits); ++i) {
                sm_t_bitop(number, (bits >> i) & 1 ? BIT_SET : BIT_CLR, protection_bits[i]);
            }
        }
    }
    if (text_like) {
        const int edit = (style.edit & edit_bit_mask) != 0 ? style.edit & edit_bit_mask : look.edit;
        if (edit != 0) {
            if (whole) {
                sm_t_bitop(number, BIT_SET, edit);
            } else if (sm_o_bitop(number, occurrence, BIT_TST, edit) != 1) {
                sm_o_bitop(number, occurrence, BIT_SET, edit);
            }
        }
        const int required = look.required ? BIT_SET : BIT_CLR;
        if (whole) {
            sm_t_bitop(number, required, N_REQD);
        } else if (sm_o_bitop(number, occurrence, BIT_TST, N_REQD) != (look.required ? 1 : 0)) {
            sm_o_bitop(number, occurrence, required, N_REQD);
        }
    }
    if (selectable && field.owner) {
        const auto set_inactive = [&](int at) {
            const bool inactive =
                style.activation == Activation::leave ? look.selected : style.activation == Activation::deactivate;
            scr_set_occurrence_inactive(*field.owner, number, at, inactive);
        };
        if (occurrence > 0) {
            set_inactive(occurrence);
        } else {
            const int count = std::max({1, sm_finquire(number, FD_LUID), static_cast<int>(field.elements.size())});
            for (int at = 1; at <= count; ++at) set_inactive(at);
        }
    }
    if (style.function.empty()) return 0;
    return call_style_function(style,
                               {style.name, std::to_string(mode), std::to_string(number), std::to_string(occurrence)});
}

// The items of a menu in order, each with its class's style, and a submenu's items where the submenu stands. The menu
// is found again by name after each style function, which may change the menus.
int apply_menu(int location, const MenuText& script, const MenuText& menu_name, int mode, int depth) {
    if (depth > deepest_submenu) return 0;
    int result = 0;
    // A script or menu without a name is the first of its kind.
    const auto text_of = [](const MenuText& text) { return text ? text->c_str() : nullptr; };
    const auto menu_now = [&] { return menu_find_menu(location, text_of(script), text_of(menu_name)).record; };
    for (std::size_t index = 0;; ++index) {
        const menu_rec* const menu = menu_now();
        if (!menu || index >= menu->items.size()) break;
        const menu_item_rec& item = *menu->items[index];
        const std::string name = item.name.value_or("");
        const std::string modality = item.tm_class.value_or("");
        const bool has_submenu = item.type == MI_SUBMENU && item.submenu;
        const MenuText submenu = has_submenu ? item.submenu->name : std::nullopt;
        if (const tm_style_rec* const style = modality.empty() ? nullptr : style_of_modality(modality, mode)) {
            if (style->activation != Activation::leave) {
                sm_n_mnitem_change(location, text_of(script), text_of(menu_name), name.c_str(), MNI_ACTIVE,
                                   style->activation == Activation::activate ? 1 : 0, nullptr);
            }
            if (!style->function.empty()) {
                const int answer = call_style_function(
                    *style, {style->name, std::to_string(mode), menu_name.value_or(""), std::to_string(index)}, {2});
                if (result == 0) result = answer;
            }
        }
        if (has_submenu) {
            const int answer = apply_menu(location, script, submenu, mode, depth + 1);
            if (result == 0) result = answer;
        }
    }
    return result;
}

int apply_menus(int mode) {
    int result = 0;
    for (int scope = 0; scope < MNS_SCOPES; ++scope) {
        menu_install_rec* const install = menu_get_install(scope);
        if (!install || !install->menu()) continue;
        const int answer = apply_menu(install->location, install->script_name, install->menu()->name, mode, 0);
        if (result == 0) result = answer;
    }
    return result;
}

// Reads big-endian numbers and texts of the style file.
class StyleReader {
public:
    explicit StyleReader(std::string_view bytes) : bytes_(bytes) {}
    bool at_end() const { return at_ >= bytes_.size(); }
    std::optional<int> number() {
        if (bytes_.size() - at_ < 2) return std::nullopt;
        const int value = (static_cast<unsigned char>(bytes_[at_]) << 8) | static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
        return value;
    }
    // Nothing at the end of the bytes.
    std::optional<std::string> text() {
        const std::optional<int> length = number();
        if (!length) return std::nullopt;
        std::string text;
        for (int n = 0; n < *length && !at_end(); ++n) {
            const char c = bytes_[at_++];
            if (c == '\0' || c == '\n') break;
            if (text.size() < tm_name_limit) text += c;
        }
        return text;
    }
    void skip(std::size_t count) { at_ = std::min(bytes_.size(), at_ + count); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// A background from the container has no colour of its own, and a mask takes a colour group whole.
void normalise(tm_style_rec& style) {
    if (style.color_value & B_CONTAINER) style.color_value &= ~(B_HILIGHT | B_COLOR);
    if (style.color_mask & background_bits) style.color_mask |= background_bits;
    if (style.color_mask & foreground_bits) style.color_mask |= foreground_bits;
}

}  // namespace

int tm_load_styles(std::string_view bytes) {
    if (bytes.size() < 5) return -1;
    const std::string_view head = bytes.substr(0, 4);
    const bool full = head == "QZST";
    if (!full && head != "QZMD") return -1;
    StyleReader reader(bytes);
    reader.skip(5);
    Loaded fresh;
    while (!reader.at_end()) {
        tm_style_rec style;
        const std::optional<std::string> name = reader.text();
        if (!name || name->empty()) break;
        style.name = *name;
        const auto read = [&](int& value) {
            const std::optional<int> number = reader.number();
            if (number) value = *number;
            return number.has_value();
        };
        int edit = 0;
        int packed = 0;
        int unused = 0;
        if (!read(style.color_mask) || !read(style.color_value) || !read(style.protection_mask) ||
            !read(style.protection_value) || !read(edit) || !read(packed)) {
            return -1;
        }
        style.edit = edit;
        const int activation = (packed >> 4) & 3;
        style.activation = activation == 1   ? Activation::activate
                           : activation == 2 ? Activation::deactivate
                                             : Activation::leave;
        if (full && (!read(unused) || !read(unused) || !reader.text() || !reader.text())) return -1;
        const std::optional<std::string> function = reader.text();
        if (!function) return -1;
        style.function = *function;
        normalise(style);
        replace_or_append(fresh.styles, std::move(style));
    }
    while (!reader.at_end()) {
        tm_modality_rec modality;
        const std::optional<std::string> name = reader.text();
        if (!name || name->empty()) break;
        modality.name = *name;
        for (std::string& style : modality.styles) {
            const std::optional<std::string> text = reader.text();
            if (!text) return -1;
            style = *text;
        }
        replace_or_append(fresh.modalities, std::move(modality));
    }
    loaded = std::move(fresh);
    return 0;
}

int tm_load_style_file() {
    // Without a display nobody sees the looks, and restyling every fetched row would only cost time.
    styles_on = !rt_batch_mode;
    const Stream stream = qz_find_open("styles.sty", FileKind::binary);
    if (!stream) return 0;
    const std::optional<std::string> bytes = qz_contents(*stream);
    return bytes ? tm_load_styles(*bytes) : -1;
}

int tm_apply_widget_style(field_rec& field, int mode, int occurrence) {
    if (!styles_on || mode < 0 || mode > 5) return 0;
    const tm_style_rec* const style = style_of_widget(field, mode);
    return style ? apply_style(field, *style, mode, occurrence) : 0;
}

int tm_apply_mode_styles(int mode) {
    if (mode < 0 || mode > 5) return DM_TM_BAD_MODE;
    if (!styles_on) return 0;
    int result = apply_menus(mode);
    if (!current_screen) return result;
    const StoredItemNotices batch;
    const ScreenHandle handle = current_screen->handle;
    std::vector<int> numbers;
    for (const std::unique_ptr<field_rec>& field : current_screen->fields) numbers.push_back(field->number());
    for (const int number : numbers) {
        screen_rec* const screen = find_screen(handle);
        field_rec* const field = screen ? screen->field(number) : nullptr;
        if (!field) break;
        const int answer = tm_apply_widget_style(*field, mode, 0);
        if (result == 0) result = answer;
    }
    return result;
}

int tm_apply_tv_styles(int mode, table_view_rec* view, int first, int count) {
    if (!view || !styles_on) return 0;
    if (mode < 0 || mode > 5) return DM_TM_BAD_MODE;
    int result = 0;
    // Each member is redrawn once, not once for every row whose look changes.
    const StoredItemNotices batch;
    const std::vector<field_rec*> members = view->members;
    for (field_rec* const member : members) {
        if (first != 0) {
            for (int occurrence = first; occurrence < first + count; ++occurrence) {
                const int answer = tm_apply_widget_style(*member, mode, occurrence);
                if (result == 0) result = answer;
            }
        } else {
            const int answer = tm_apply_widget_style(*member, mode, 0);
            if (result == 0) result = answer;
        }
    }
    return result;
}

int tm_apply_menu_styles() {
    const tm_context_rec* const transaction = tm_current();
    return transaction && styles_on && transaction->mode <= 5 ? apply_menus(transaction->mode) : 0;
}

int tm_save_field_looks() {
    if (!styles_on || !current_screen) return 0;
    for (const std::unique_ptr<field_rec>& field : current_screen->fields) {
        if (attr_find<tm_field_look_rec>(*field)) continue;
        auto look = std::make_unique<tm_field_look_rec>();
        const int number = field->number();
        // As the widget states it, not as it is shown: one that takes its colours from its container keeps doing so.
        look->attribute = field->elements.empty() ? 0 : static_cast<int>(field->first().file_attribute);
        for (std::size_t i = 0; i < std::size(protection_bits); ++i) {
            if (sm_t_bitop(number, BIT_TST, protection_bits[i]) == 1) look->protection |= 1 << i;
        }
        for (const int bit : edit_bits) {
            if (sm_bitop(number, BIT_TST, bit) == 1) {
                look->edit = bit;
                break;
            }
        }
        look->required = sm_bitop(number, BIT_TST, N_REQD) == 1;
        look->foreground = obj_widget_color_attr(*field, ColorSide::foreground);
        look->background = obj_widget_color_attr(*field, ColorSide::background);
        if (field->owner) look->selected = scr_is_occurrence_inactive(*field->owner, number, 1) == 1;
        attr_insert(*field, std::move(look));
    }
    return 0;
}

}  // namespace kov

using namespace kov;

int dm_enable_styles() try { return std::exchange(styles_on, true) ? 1 : 0; }
KOV_BOUNDARY(-1)
int dm_disable_styles() try { return std::exchange(styles_on, false) ? 1 : 0; }
KOV_BOUNDARY(-1)
