// The exported calls that read and write properties by object id.
#include <kov/properties.h>

#include "objects/properties.h"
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

int sm_prop_id_app() { return prop_note_result(application_id); }
int sm_prop_id_screen(const char* name, int instance) {
    return prop_note_result(obj_screen_id_by_name(text_view(name), instance));
}
int sm_prop_id_screen_num(int number) { return prop_note_result(obj_screen_id_by_number(number)); }
int sm_prop_id_widget(int screen, const char* name) {
    return prop_note_result(obj_widget_id_by_name(screen, text_view(name)));
}
int sm_prop_id_widget_num(int screen, int field_number) {
    return prop_note_result(obj_widget_id_by_number(screen, field_number));
}
int sm_prop_id_element(int screen, const char* name) { return element_id(sm_prop_id_widget(screen, name)); }
int sm_prop_id_element_num(int screen, int field_number) {
    return element_id(sm_prop_id_widget_num(screen, field_number));
}

int sm_prop_name_to_id(const char* name) { return prop_lookup_name(text_view(name)); }
int sm_prop_error() { return prop_last_error(); }

int sm_prop_get_int(int object, int property) { return prop_fetch_int({object, property}); }
double sm_prop_get_dbl(int object, int property) { return prop_fetch_dbl({object, property}); }
char* sm_prop_get_str(int object, int property) { return fetch_text({object, property}); }
int sm_prop_get_x_int(int object, int item, int property) { return prop_fetch_int({object, property, item}); }
double sm_prop_get_x_dbl(int object, int item, int property) { return prop_fetch_dbl({object, property, item}); }
char* sm_prop_get_x_str(int object, int item, int property) { return fetch_text({object, property, item}); }
int sm_prop_get_m_int(int object, int property, int index) { return prop_fetch_int({object, property, 0, index}); }
double sm_prop_get_m_dbl(int object, int property, int index) { return prop_fetch_dbl({object, property, 0, index}); }
char* sm_prop_get_m_str(int object, int property, int index) { return fetch_text({object, property, 0, index}); }

int sm_prop_set_int(int object, int property, int value) { return prop_store({object, property}, value); }
int sm_prop_set_dbl(int object, int property, double value) { return prop_store({object, property}, value); }
int sm_prop_set_str(int object, int property, const char* value) { return store_text({object, property}, value); }
int sm_prop_set_x_int(int object, int item, int property, int value) {
    return prop_store({object, property, item}, value);
}
int sm_prop_set_x_dbl(int object, int item, int property, double value) {
    return prop_store({object, property, item}, value);
}
int sm_prop_set_x_str(int object, int item, int property, const char* value) {
    return store_text({object, property, item}, value);
}
int sm_prop_set_m_int(int object, int property, int index, int value) {
    return prop_store({object, property, 0, index}, value);
}
int sm_prop_set_m_dbl(int object, int property, int index, double value) {
    return prop_store({object, property, 0, index}, value);
}
int sm_prop_set_m_str(int object, int property, int index, const char* value) {
    return store_text({object, property, 0, index}, value);
}
