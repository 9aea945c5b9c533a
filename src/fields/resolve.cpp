#include <algorithm>

#include "fields/at_variables.h"
#include "fields/constants.h"
#include "fields/field_info.h"
#include "fields/local_data_blocks.h"
#include "fields/reference.h"
#include "fields/scanning.h"
#include "kpl/calc/calc.h"
#include "kpl/variable.h"
#include "objects/names.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/file_name.h"
#include "runtime/text.h"
#include "screen/windows/screen_paths.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

using MaybeReference = std::optional<reference_rec>;

constexpr int integer_text_length = 11;

reference_rec whole_field(const field_rec& field) {
    reference_rec reference = ref_from_element(field.first());
    reference.whole = true;
    return reference;
}

reference_rec whole_group(group_rec& group) {
    return {.kind = RefKind::group, .length = integer_text_length, .whole = true, .group = &group};
}

// Narrows a reference to an element or an occurrence; 0 for both leaves it as it is.
MaybeReference narrowed(MaybeReference reference, int element, int occurrence) {
    if (!reference || (element == 0 && occurrence == 0)) return reference;
    if (element != 0 && reference->is_field()) {
        if (element < 0 || element > reference->field->element_count()) return std::nullopt;
        reference = ref_from_element(reference->field->elements[static_cast<std::size_t>(element - 1)]);
        if (occurrence == 0) return reference;
    }
    return ref_seek_occurrence(*reference, occurrence != 0 ? occurrence : element) ? reference : std::nullopt;
}

MaybeReference find_on_screen(const screen_rec& screen, std::string_view name) {
    if (const field_rec* field = fld_find_record_by_name(screen, name)) return whole_field(*field);
    if (group_rec* group = obj_find_group(screen, name)) return whole_group(*group);
    return std::nullopt;
}

MaybeReference find_on_screen(const screen_rec& screen, int field_number) {
    const element_rec* element = screen.element(field_number);
    if (!element) return std::nullopt;
    return element->is_first() ? whole_field(*element->field) : ref_from_element(*element);
}

// Beyond the variables of the running call.
MaybeReference find_name_beyond_call(std::string_view name) {
    const std::string_view variable_name = name.substr(0, max_kpl_name_length);
    if (MaybeReference found = current_screen ? find_on_screen(*current_screen, name) : std::nullopt) return found;
    if (kpl_var_rec* global = kpl_find_global(variable_name)) return ref_from_variable(*global);
    if (const field_rec* entry = ldb_find_entry(name)) return whole_field(*entry);
    if (const auto value = ref_find_symbolic_constant(name)) {
        return reference_rec{
            .kind = RefKind::constant, .length = integer_text_length, .whole = true, .constant = *value};
    }
    return std::nullopt;
}

// The last name that find_name_beyond_call did not find, and what that answer depended on. A procedure that is
// called again and again asks for its own name each time.
struct AbsentName {
    std::string name;
    const screen_rec* screen = nullptr;
    ScreenHandle handle = 0;
    std::uint64_t item_names = 0;
    std::size_t objects = 0;
    std::uint64_t meanings = 0;

    bool holds(std::string_view wanted) const {
        // Renames count everywhere: a local data block's entries are named too.
        return meanings == name_meanings_changed && item_names == ItemList::name_generation() &&
               screen == current_screen && name == wanted &&
               (!screen || (handle == screen->handle && objects == obj_count_named_kinds(*screen)));
    }
};

AbsentName absent;

bool exists_beyond_call(std::string_view name) {
    if (absent.holds(name)) return false;
    if (find_name_beyond_call(name)) return true;
    absent.name = name;
    absent.screen = current_screen;
    absent.handle = current_screen ? current_screen->handle : 0;
    absent.item_names = ItemList::name_generation();
    absent.objects = current_screen ? obj_count_named_kinds(*current_screen) : 0;
    absent.meanings = name_meanings_changed;
    return false;
}

MaybeReference find_name(std::string_view name) {
    if (name.starts_with('@')) {
        kpl_var_rec* variable = ref_find_at_variable(name);
        return variable ? MaybeReference(ref_from_variable(*variable)) : std::nullopt;
    }
    if (kpl_var_rec* local = kpl_find_variable(name.substr(0, max_kpl_name_length))) return ref_from_variable(*local);
    return find_name_beyond_call(name);
}

screen_rec* find_open_screen(std::string_view name) {
    screen_rec* screen = stack_top;
    while (screen && !ref_screen_is_named(*screen, name)) screen = screen->below;
    return screen;
}

screen_rec* screen_at_stack_number(int number) {
    screen_rec* screen = base_screen;
    for (; screen && number > 0; --number) screen = screen->above;
    return screen;
}

MaybeReference find_parsed_on(const screen_rec* screen, const calc_ref_rec& parsed) {
    if (!screen) return std::nullopt;
    return parsed.field_number ? find_on_screen(*screen, *parsed.field_number) : find_on_screen(*screen, parsed.name);
}

MaybeReference find_parsed(const calc_ref_rec& parsed) {
    if (parsed.object_id != 0) return ref_from_object(obj_from_id(parsed.object_id));

    switch (parsed.qualifier) {
        case Qualifier::none:
            return parsed.field_number ? find_parsed_on(current_screen, parsed) : find_name(parsed.name);
        case Qualifier::screen_name: return find_parsed_on(find_open_screen(parsed.qualifier_name), parsed);
        case Qualifier::window_number: return find_parsed_on(screen_at_stack_number(parsed.window_number), parsed);
        case Qualifier::ldb_name: return find_parsed_on(ldb_find_block(parsed.qualifier_name), parsed);
        case Qualifier::any_screen:
            for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
                if (MaybeReference found = find_parsed_on(screen, parsed)) return found;
            }
            break;
        case Qualifier::any_ldb:
            for (const screen_rec* block : ldb_loaded_blocks()) {
                if (MaybeReference found = find_parsed_on(block, parsed)) return found;
            }
            break;
    }
    return std::nullopt;
}

// Where a range without an end stops: at the data, or at the last element if that is further.
int open_range_end(const reference_rec& reference) {
    if (!reference.is_field()) return ref_max_occurrences(reference);
    return std::max(ref_num_occurrences(reference), reference.field->element_count());
}

MaybeReference subscripted(reference_rec reference, const calc_ref_rec& parsed, int occurrence) {
    if (parsed.subscript == Subscript::all) {
        reference.occurrence = 1;
        reference.last_occurrence = reference.is_word_wrapped() ? 0 : open_range_end(reference);
        return reference;
    }
    if (parsed.subscript == Subscript::none || parsed.subscript_number == 0) {
        const bool follows = occurrence > 0 && parsed.qualifier != Qualifier::any_screen &&
                             !reference.is_word_wrapped() && ref_max_occurrences(reference) > 1;
        return narrowed(reference, 0, follows ? occurrence : 0);
    }

    const auto at = [&](int n) { return parsed.by_element ? narrowed(reference, n, 0) : narrowed(reference, 0, n); };
    MaybeReference first = at(parsed.subscript_number);
    if (!first || parsed.range_end == 0) return first;
    if (parsed.range_end < parsed.subscript_number) return std::nullopt;
    const MaybeReference last = parsed.range_end == calc_ref_rec::open_range_end ? std::nullopt : at(parsed.range_end);
    first->last_occurrence = last ? last->occurrence : open_range_end(reference);
    return first;
}

MaybeReference find_property(const calc_ref_rec& parsed, RefAccess access) {
    const int item = parsed.subscript == Subscript::one ? parsed.subscript_number : 0;
    const reference_rec reference{.kind = RefKind::property,
                                  .length = kpl_var_rec::max_length,
                                  .occurrence = std::max(item, 1),
                                  .whole = parsed.property_index == calc_ref_rec::all_indexes,
                                  .property = {parsed.object_id, item, parsed.property_id, parsed.property_index}};
    if (access == RefAccess::write || reference.whole) {
        return obj_from_id(parsed.object_id) ? MaybeReference(reference) : std::nullopt;
    }
    // Reading reports nothing, so a property that cannot be read must fail here, where its error is still the last.
    PropValue value;
    const PropAddress address{parsed.object_id, parsed.property_id, item, parsed.property_index};
    return prop_fetch(address, value) == 0 ? MaybeReference(reference) : std::nullopt;
}

bool is_plain_name(std::string_view text) {
    if (text.starts_with('@')) text.remove_prefix(1);
    return !text.empty() && ref_name_length(text) == text.size();
}

}  // namespace

std::optional<reference_rec> ref_resolve(std::string_view name, int element, int occurrence) {
    if (is_plain_name(name)) return narrowed(find_name(name), element, occurrence);

    MaybeReference reference = ref_parse_text(name);
    if (!reference || !rt_skip_blanks(name).empty()) return std::nullopt;
    return narrowed(reference, element, occurrence);
}

std::optional<reference_rec> ref_resolve(int field_number, int occurrence) {
    return current_screen ? ref_resolve_on_screen(*current_screen, field_number, 0, occurrence) : std::nullopt;
}

std::optional<reference_rec> ref_resolve_on_screen(screen_rec& screen, int field_number, int element, int occurrence) {
    return narrowed(find_on_screen(screen, field_number), element, occurrence);
}

std::optional<reference_rec> ref_resolve_on_screen(screen_rec& screen, std::string_view name, int element,
                                                   int occurrence) {
    return narrowed(find_on_screen(screen, name), element, occurrence);
}

reference_rec ref_from_element(const element_rec& element) {
    return {.kind = RefKind::field,
            .length = fld_onscreen_length(*element.field),
            .occurrence = fld_occurrence_of_element(element),
            .field = element.field};
}

std::optional<reference_rec> ref_from_field(const field_rec& field, int occurrence) {
    return narrowed(whole_field(field), 0, occurrence);
}

std::optional<reference_rec> ref_from_object(object_rec* object, int occurrence) {
    if (const field_rec* field = object_cast<field_rec>(object)) return ref_from_field(*field, occurrence);
    if (group_rec* group = object_cast<group_rec>(object)) return narrowed(whole_group(*group), 0, occurrence);
    return std::nullopt;
}

reference_rec ref_from_variable(kpl_var_rec& variable) {
    return {.kind = RefKind::variable, .length = variable.length(), .whole = true, .variable = &variable};
}

bool ref_name_exists_beyond_call(std::string_view name) {
    return name.starts_with('@') ? find_name(name).has_value() : exists_beyond_call(name);
}

std::optional<reference_rec> ref_from_parse(const calc_ref_rec& parsed, int occurrence, RefAccess access) {
    MaybeReference reference = parsed.property_id != 0 ? find_property(parsed, access) : find_parsed(parsed);
    if (!reference || access == RefAccess::probe) return reference;
    if (access == RefAccess::write && reference->kind == RefKind::constant) return std::nullopt;

    if (reference->kind != RefKind::property) reference = subscripted(*reference, parsed, occurrence);
    if (reference && access == RefAccess::read && parsed.has_substring()) {
        reference->substring_start = parsed.substring_start;
        reference->substring_length = parsed.substring_length;
    }
    return reference;
}

std::optional<reference_rec> ref_parse_text(std::string_view& cursor, int field_number, int occurrence,
                                            RefAccess access) {
    std::string_view rest = rt_skip_blanks(cursor);
    calc_ref_rec parsed;
    const bool is_lone_mark = rest.starts_with('#') && rest.find_first_of("0123456789+-", 1) != 1;
    if (is_lone_mark) {
        parsed.field_number = field_number;
        rest.remove_prefix(1);
    } else if (calc_eval_reference(parsed, rest, {field_number, occurrence},
                                   {CalcOption::blank_ends, CalcOption::double_dot})) {
        return std::nullopt;
    }
    if (parsed.substring_length == 0) parsed.substring_length = calc_ref_rec::to_the_end;

    MaybeReference reference = ref_from_parse(parsed, occurrence, access);
    if (reference) cursor = rest;
    return reference;
}

reference_rec ref_into_slot(const reference_rec* format_source, std::string& slot, int width) {
    reference_rec reference = format_source ? *format_source : reference_rec{};
    reference.length = width;
    reference.slot = &slot;
    return reference;
}

bool ref_screen_is_named(const screen_rec& screen, std::string_view name) {
    const auto wanted = scr_add_file_extension(base_name(name));
    const auto own = scr_add_file_extension(base_name(screen.name));
    return wanted && own && !wanted->empty() && rt_name_compare(*wanted, *own) == 0;
}

int ref_find_window_by_name(std::string_view name) {
    const screen_rec* screen = find_open_screen(name);
    return screen ? win_stack_number(*screen) : -1;
}

}  // namespace kov
