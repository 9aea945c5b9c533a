// The exported getters and setters of transaction properties by field, table view, link or screen.
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "tm/property_rules.h"
#include "tm/tree.h"

namespace kov {
namespace {

object_rec* named_object(std::string_view name) {
    if (name.empty()) return current_screen;
    if (table_view_rec* const view = tv_object_find(name)) return view;
    if (field_rec* const link = link_find(name)) return link;
    return tm_field_holder(name);
}

const char* property_text(object_rec* object, int number, int occurrence) {
    if (!object || occurrence < 0) return scratch_text("");
    if (number == tm_prop_widget_kind) {
        const field_rec* const field = object_cast<field_rec>(object);
        if (field) return scratch_text(field->widget_kind == WidgetKind::link ? "link" : "field");
        return scratch_text(object->kind == ObjectKind::group ? "field" : "");
    }
    if (number == tm_prop_unreadable) return scratch_text("");
    return scratch_text(tm_item_text(*object, number, occurrence).value_or(""));
}

int set_property(object_rec* object, int number, int occurrence, const char* text) {
    if (!object || occurrence < 0 || !tm_prop_settable(number, nullptr)) return -1;
    return tm_item_set(*object, number, text_view(text), occurrence);
}

}  // namespace
}  // namespace kov

using namespace kov;

const char* sm_tm_prop_get(int field_number, int number) try { return sm_tm_prop_get_m(field_number, number, 0); }
KOV_BOUNDARY({})

const char* sm_tm_prop_get_m(int field_number, int number, int occurrence) try {
    return property_text(tm_field_holder(field_number), number, occurrence);
}
KOV_BOUNDARY({})

const char* sm_n_tm_prop_get(const char* name, int number) try { return sm_n_tm_prop_get_m(name, number, 0); }
KOV_BOUNDARY({})

const char* sm_n_tm_prop_get_m(const char* name, int number, int occurrence) try {
    return property_text(named_object(text_view(name)), number, occurrence);
}
KOV_BOUNDARY({})

int sm_tm_prop_set(int field_number, int number, const char* text) try {
    return sm_tm_prop_set_m(field_number, number, 0, text);
}
KOV_BOUNDARY(-1)

int sm_tm_prop_set_m(int field_number, int number, int occurrence, const char* text) try {
    return set_property(tm_field_holder(field_number), number, occurrence, text);
}
KOV_BOUNDARY(-1)

int sm_n_tm_prop_set(const char* name, int number, const char* text) try {
    return sm_n_tm_prop_set_m(name, number, 0, text);
}
KOV_BOUNDARY(-1)

int sm_n_tm_prop_set_m(const char* name, int number, int occurrence, const char* text) try {
    return set_property(named_object(text_view(name)), number, occurrence, text);
}
KOV_BOUNDARY(-1)
