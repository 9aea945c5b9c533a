#include "screen/properties/object_references.h"

#include <cstdarg>

#include "fields/local_data_blocks.h"
#include "kpl/calc/calc.h"
#include "kpl/calc/reference.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

ObjectId parent_of(const calc_ref_rec& reference) {
    switch (reference.qualifier) {
        case Qualifier::none: return current_screen_id;
        case Qualifier::screen_name: return obj_screen_id_by_name(reference.qualifier_name);
        case Qualifier::window_number: return obj_screen_id_by_number(reference.window_number + 1);
        case Qualifier::ldb_name: return obj_ldb_id_by_name(reference.qualifier_name);
        default: return PR_E_OBJECT;
    }
}

ObjectId object_of(const calc_ref_rec& reference) {
    if (reference.object_id != 0) return reference.object_id;
    const ObjectId parent = parent_of(reference);
    if (parent < 0) return parent;
    if (reference.field_number) return obj_widget_id_by_number(parent, *reference.field_number);
    return calc_resolve_object_name(reference.qualifier == Qualifier::none ? 0 : parent, reference.name);
}

// The object of a reference text with the item of its subscript; a negative object when the text names none.
PropAddress parse_address(std::string_view text) {
    text = trim(text);
    if (text == "@current") return {obj_screen_id_by_name(text)};
    calc_ref_rec reference;
    if (calc_eval_reference(reference, text) || !text.empty() || reference.property_id != 0) return {PR_E_OBJECT};
    ObjectId id = object_of(reference);
    if (id > 0) id = obj_id_convert(id, reference.by_element ? ItemAddressing::elements : ItemAddressing::occurrences);
    return {.object = id > 0 ? id : PR_E_OBJECT,
            .item = reference.subscript == Subscript::one ? reference.subscript_number : 0};
}

int get_argument(const PropAddress& address, std::va_list& arguments) {
    PropValue value;
    if (const int result = prop_fetch(address, value)) return result;
    void* destination = va_arg(arguments, void*);
    if (!destination) return PR_E_VALUE;
    switch (value.type) {
        case PropType::text: *static_cast<char**>(destination) = scratch_text(value.text); break;
        case PropType::real: *static_cast<double*>(destination) = value.real; break;
        default: *static_cast<int*>(destination) = value.integer; break;
    }
    return 0;
}

int set_argument(const PropAddress& address, std::va_list& arguments) {
    const PropRow* row = prop_row_of(address.object, address.property);
    if (!row) return prop_store(address, {});  // for its error
    switch (row->type) {
        case PropType::text: return prop_store(address, std::string(text_view(va_arg(arguments, const char*))));
        case PropType::real: return prop_store(address, va_arg(arguments, double));
        default: return prop_store(address, va_arg(arguments, int));
    }
}

int for_each_pair(const char* reference, std::va_list& arguments, int (*handle)(const PropAddress&, std::va_list&)) {
    PropAddress address = parse_address(text_view(reference));
    int result = std::min(address.object, 0);
    while (result == 0 && (address.property = va_arg(arguments, int)) != 0) result = handle(address, arguments);
    return prop_note_result(result);
}

}  // namespace

ObjectId obj_id_parse(std::string_view text) { return parse_address(text).object; }

PropAddress obj_address_parse(std::string_view text) { return parse_address(text); }

ObjectId obj_ldb_id_by_name(std::string_view name) {
    screen_rec* block = ldb_find_block(name);
    return block ? obj_id_of(*block) : PR_E_OBJECT;
}

}  // namespace kov

using namespace kov;

int sm_prop_id(const char* reference) try { return prop_note_result(obj_id_parse(text_view(reference))); }
KOV_BOUNDARY(-1)

int sm_prop_get(const char* reference, ...) try {
    std::va_list arguments;
    va_start(arguments, reference);
    const int result = for_each_pair(reference, arguments, get_argument);
    va_end(arguments);
    return result;
}
KOV_BOUNDARY(-1)

int sm_prop_set(const char* reference, ...) try {
    std::va_list arguments;
    va_start(arguments, reference);
    const int result = for_each_pair(reference, arguments, set_argument);
    va_end(arguments);
    return result;
}
KOV_BOUNDARY(-1)
