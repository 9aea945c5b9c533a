/* Menu scripts, menus and their items. A menu is named by a location (MNL_), a script and a menu name; a null script
   means any script of the location. Unless said otherwise the result is an MNERR_ code. */
#pragma once

#include <kov/api.h>

enum kov_menu_constant {
#define KOV_CONSTANT(name, value) name = value,
#include <kov/menus.def>
#undef KOV_CONSTANT
};

/* Loading a script again replaces it. A null file unloads every script of the location. */
KOV_API int sm_mnscript_load(int location, const char* file);
KOV_API int sm_mnscript_unload(int location, const char* file);

/* Makes the script too when it is not loaded. */
KOV_API int sm_menu_create(int location, const char* script, const char* menu);
/* A property takes `number` or `text`, according to its kind. */
KOV_API int sm_menu_change(int location, const char* script, const char* menu, int property, int number,
                           const char* text);
KOV_API int sm_menu_delete(int location, const char* script, const char* menu);

/* Inserts before the item at a 0-based position, or before the named one; at the end when there is no such item. */
KOV_API int sm_mnitem_create(int location, const char* script, const char* menu, int position, int type,
                             const char* name);
KOV_API int sm_n_mnitem_create(int location, const char* script, const char* menu, const char* item, int type,
                               const char* name);
KOV_API int sm_mnitem_change(int location, const char* script, const char* menu, int position, int property, int number,
                             const char* text);
KOV_API int sm_n_mnitem_change(int location, const char* script, const char* menu, const char* item, int property,
                               int number, const char* text);
KOV_API int sm_mnitem_delete(int location, const char* script, const char* menu, int position);
KOV_API int sm_n_mnitem_delete(int location, const char* script, const char* menu, const char* item);

/* The getters answer -1 or null on failure. A text, cut to 255 characters, is valid until the next one is read. */
KOV_API int sm_menu_get_int(int location, const char* script, const char* menu, int property);
KOV_API const char* sm_menu_get_str(int location, const char* script, const char* menu, int property);
KOV_API int sm_mnitem_get_int(int location, const char* script, const char* menu, int position, int property);
KOV_API const char* sm_mnitem_get_str(int location, const char* script, const char* menu, int position, int property);
KOV_API int sm_n_mnitem_get_int(int location, const char* script, const char* menu, const char* item, int property);
KOV_API const char* sm_n_mnitem_get_str(int location, const char* script, const char* menu, const char* item,
                                        int property);

/* Installs a menu (null: the script's first) in a scope (MNS_), looking in each location of the mask `location`.
   Except in MNS_OVERRIDE, where menus stack, the scope's old menu is removed first, even when the call then fails. */
KOV_API int sm_menu_install(int scope, int location, const char* script, const char* menu);
KOV_API int sm_menu_remove(int scope);
/* The script name with which the scope's menu was installed, or null. */
KOV_API const char* sm_inst_script(int scope);

/* Queues the key that shows the pop-up menu at the cursor. */
KOV_API int sm_popup_at_cur(void);
/* The MNERR_ code of the last of these calls. */
KOV_API int sm_menu_bar_error(void);

/* Starts the menu manager; until then the calls above answer MNERR_NOT_SUPPORTED. */
KOV_API void sm_mncrinit6(void);

/* The label that the key file gives a logical key, else the key's name. */
KOV_API const char* sm_keylabel(int key);
/* The object id of the option menu whose choices are being taken from a source screen. */
KOV_API int sm_optmnu_id(void);
