/* Objects and their properties.
 *
 * An object is named by an id, which stays valid until the object is deleted or its screen closed. The id 0 names the
 * current screen and -n the screen n below it. Functions that answer an id or a status answer a negative PR_E_ code
 * on failure; after any call sm_prop_error tells whether it failed. docs/properties.md lists the properties. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_PROPERTY(name, id) name = (id),
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/properties.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

/* The id of the object that a reference text names, such as "total", "orders!total" or "@app()". */
KOV_API int sm_prop_id(const char* reference);
KOV_API int sm_prop_id_app(void);
/* The instance-th open screen of that name (0: the first); "@current" is the current screen. */
KOV_API int sm_prop_id_screen(const char* name, int instance);
/* number > 0: counted from the base form, which is 1; otherwise that many screens below the current one. */
KOV_API int sm_prop_id_screen_num(int number);
/* A widget of a screen, by name or by field number. Items given with the id count occurrences. */
KOV_API int sm_prop_id_widget(int screen, const char* name);
KOV_API int sm_prop_id_widget_num(int screen, int field_number);
/* The same, but items given with the id count onscreen elements. */
KOV_API int sm_prop_id_element(int screen, const char* name);
KOV_API int sm_prop_id_element_num(int screen, int field_number);

/* The id of a property's name; -1 when there is none. */
KOV_API int sm_prop_name_to_id(const char* name);
/* The PR_E_ code of the last call of this family; 0 when it succeeded. */
KOV_API int sm_prop_error(void);

/* A property's value, converted to the type asked for. A text is at most 255 characters, lies in a scratch buffer and
 * is null on failure. The _x_ forms address one item (occurrence or element), the _m_ forms one value of a
 * multi-valued property; both count from 1. */
KOV_API int sm_prop_get_int(int object, int property);
KOV_API double sm_prop_get_dbl(int object, int property);
KOV_API char* sm_prop_get_str(int object, int property);
KOV_API int sm_prop_get_x_int(int object, int item, int property);
KOV_API double sm_prop_get_x_dbl(int object, int item, int property);
KOV_API char* sm_prop_get_x_str(int object, int item, int property);
KOV_API int sm_prop_get_m_int(int object, int property, int index);
KOV_API double sm_prop_get_m_dbl(int object, int property, int index);
KOV_API char* sm_prop_get_m_str(int object, int property, int index);

/* Sets a property; the change shows at once. A null text counts as an empty one. */
KOV_API int sm_prop_set_int(int object, int property, int value);
KOV_API int sm_prop_set_dbl(int object, int property, double value);
KOV_API int sm_prop_set_str(int object, int property, const char* value);
KOV_API int sm_prop_set_x_int(int object, int item, int property, int value);
KOV_API int sm_prop_set_x_dbl(int object, int item, int property, double value);
KOV_API int sm_prop_set_x_str(int object, int item, int property, const char* value);
KOV_API int sm_prop_set_m_int(int object, int property, int index, int value);
KOV_API int sm_prop_set_m_dbl(int object, int property, int index, double value);
KOV_API int sm_prop_set_m_str(int object, int property, int index, const char* value);

/* Several properties of the referenced object: pairs of a property id and a destination (int*, double* or char**, by
 * the property's type) or a value (int, double or const char*), ended by 0. They stop at the first failure. */
KOV_API int sm_prop_get(const char* reference, ...);
KOV_API int sm_prop_set(const char* reference, ...);

/* Copies a field, label or box to a screen and answers the copy's id. It keeps its name if that is free there. */
KOV_API int sm_obj_copy(const char* target_screen, const char* source);
KOV_API int sm_obj_copy_id(int target_screen, int source);
/* Deletes an object; PR_E_NOT_APPLICABLE when there is none or it cannot be deleted. */
KOV_API int sm_obj_delete(const char* reference);
KOV_API int sm_obj_delete_id(int object);

/* Lists the members of a screen, group, grid, box, tab deck, tab card, table view or synchronisation group. `start`
 * answers the listing's id, `next` the next member's (-1 after the last, which ends the listing), `count` how many
 * are left. */
KOV_API int sm_list_objects_start(int container);
KOV_API int sm_list_objects_next(int listing);
KOV_API int sm_list_objects_count(int listing);
KOV_API void sm_list_objects_end(int listing);
