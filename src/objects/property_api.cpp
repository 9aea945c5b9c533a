// The exported calls that read and write properties by object id.
#include <kov/properties.h>

#include "objects/properties.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

using namespace kov;

namespace {

// An unset text, like a failed request, answers null.
char* fetch_text(const PropAddress& address) {
    const std::optional<std::string> text = prop_fetch_str(address);
    return text && !text->empty() ? scratch_text(*text) : nullptr;
}

int store_text(const PropAddress& address, const char* text) {
    return prop_store(address, std::string(text_view(text)));
}

int element_id(ObjectId id) { return prop_note_result(id < 0 ? id : obj_id_convert(id, ItemAddressing::elements)); }

}  // namespace

int sm_prop_id_app() try { return prop_note_result(application_id); }
KOV_BOUNDARY(-1)
int sm_prop_id_screen(const char* name, int instance) try {
    return prop_note_result(obj_screen_id_by_name(text_view(name), instance));
}
KOV_BOUNDARY(-1)
int sm_prop_id_screen_num(int number) try { return prop_note_result(obj_screen_id_by_number(number)); }
KOV_BOUNDARY(-1)
int sm_prop_id_widget(int screen, const char* name) try {
    return prop_note_result(obj_widget_id_by_name(screen, text_view(name)));
}
KOV_BOUNDARY(-1)
int sm_prop_id_widget_num(int screen, int field_number) try {
    return prop_note_result(obj_widget_id_by_number(screen, field_number));
}
KOV_BOUNDARY(-1)
int sm_prop_id_element(int screen, const char* name) try { return element_id(sm_prop_id_widget(screen, name)); }
KOV_BOUNDARY(-1)
int sm_prop_id_element_num(int screen, int field_number) try {
    return element_id(sm_prop_id_widget_num(screen, field_number));
}
KOV_BOUNDARY(-1)

int sm_prop_name_to_id(const char* name) try { return prop_lookup_name(text_view(name)); }
KOV_BOUNDARY(-1)
int sm_prop_error() try { return prop_last_error(); }
KOV_BOUNDARY(-1)

int sm_prop_get_int(int object, int property) try { return prop_fetch_int({object, property}); }
KOV_BOUNDARY(-1)
double sm_prop_get_dbl(int object, int property) try { return prop_fetch_dbl({object, property}); }
KOV_BOUNDARY({})
char* sm_prop_get_str(int object, int property) try { return fetch_text({object, property}); }
KOV_BOUNDARY({})
int sm_prop_get_x_int(int object, int item, int property) try { return prop_fetch_int({object, property, item}); }
KOV_BOUNDARY(-1)
double sm_prop_get_x_dbl(int object, int item, int property) try { return prop_fetch_dbl({object, property, item}); }
KOV_BOUNDARY({})
char* sm_prop_get_x_str(int object, int item, int property) try { return fetch_text({object, property, item}); }
KOV_BOUNDARY({})
int sm_prop_get_m_int(int object, int property, int index) try { return prop_fetch_int({object, property, 0, index}); }
KOV_BOUNDARY(-1)
double sm_prop_get_m_dbl(int object, int property, int index) try {
    return prop_fetch_dbl({object, property, 0, index});
}
KOV_BOUNDARY({})
char* sm_prop_get_m_str(int object, int property, int index) try { return fetch_text({object, property, 0, index}); }
KOV_BOUNDARY({})

int sm_prop_set_int(int object, int property, int value) try { return prop_store({object, property}, value); }
KOV_BOUNDARY(-1)
int sm_prop_set_dbl(int object, int property, double value) try { return prop_store({object, property}, value); }
KOV_BOUNDARY(-1)
int sm_prop_set_str(int object, int property, const char* value) try { return store_text({object, property}, value); }
KOV_BOUNDARY(-1)
int sm_prop_set_x_int(int object, int item, int property, int value) try {
    return prop_store({object, property, item}, value);
}
KOV_BOUNDARY(-1)
int sm_prop_set_x_dbl(int object, int item, int property, double value) try {
    return prop_store({object, property, item}, value);
}
KOV_BOUNDARY(-1)
int sm_prop_set_x_str(int object, int item, int property, const char* value) try {
    return store_text({object, property, item}, value);
}
KOV_BOUNDARY(-1)
int sm_prop_set_m_int(int object, int property, int index, int value) try {
    return prop_store({object, property, 0, index}, value);
}
KOV_BOUNDARY(-1)
int sm_prop_set_m_dbl(int object, int property, int index, double value) try {
    return prop_store({object, property, 0, index}, value);
}
KOV_BOUNDARY(-1)
int sm_prop_set_m_str(int object, int property, int index, const char* value) try {
    return store_text({object, property, 0, index}, value);
}
KOV_BOUNDARY(-1)
