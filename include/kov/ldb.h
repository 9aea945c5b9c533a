/* Local data blocks: screens that are loaded but never shown. While a block is active, a field that is named like one
 * of its entries takes the entry's value when its screen is entered, and hands every new value back. The entries can
 * also be used by name like variables. A block is named by its name or its handle (the h_ forms). Unless something else
 * is said, the answer is 0, or -1 when the block, the entry or the field does not exist. */
#pragma once

#include <kov/api.h>

enum {
#define KOV_CONSTANT(name, value) name = (value),
#include <kov/ldb.def>
#undef KOV_CONSTANT
};

/* Unloads all blocks, then loads and activates those that SMLDBLIBNAME and SMLDBNAME name. */
KOV_API int sm_ldb_init(void);
/* Loads a screen as a block that is not active yet. Answers its handle. A screen may be loaded more than once. */
KOV_API int sm_ldb_load(const char* name);
/* By name, every copy is unloaded. */
KOV_API int sm_ldb_unload(const char* name);
KOV_API int sm_ldb_h_unload(int handle);
/* 1 or 0. */
KOV_API int sm_ldb_is_loaded(const char* name);

/* Sets all blocks aside, and answers how many sets are now aside. sm_ldb_pop unloads the present blocks, brings the
 * last set back and answers how many remain. */
KOV_API int sm_ldb_push(void);
KOV_API int sm_ldb_pop(void);

/* Handles, from the most recently loaded block on; -1 when there is no more. */
KOV_API int sm_ldb_handle(const char* name);
KOV_API int sm_ldb_next_handle(int handle); /* of the same name */
KOV_API int sm_ldb_get_active(void);
KOV_API int sm_ldb_get_next_active(int handle);
KOV_API int sm_ldb_get_inactive(void);
KOV_API int sm_ldb_get_next_inactive(int handle);
/* Null for an unknown handle. */
KOV_API char* sm_ldb_name(int handle);

/* Reading a state answers 1 or 0. Setting answers 1 when the block was in that state already. */
KOV_API int sm_ldb_state_get(const char* name, int state);
KOV_API int sm_ldb_h_state_get(int handle, int state);
KOV_API int sm_ldb_state_set(const char* name, int state, int value);
KOV_API int sm_ldb_h_state_set(int handle, int state, int value);

/* Switches the use of the blocks on or off. Answers whether it was on. */
KOV_API int sm_dd_able(int on);

/* The field number of an entry in a block, or 0. A null block name searches the active blocks. */
KOV_API int sm_n_ldb_fldno(const char* entry, const char* block);
KOV_API int sm_n_ldb_h_fldno(const char* entry, int handle);

/* Write an entry, as the sm_putfield family does. A read-only block refuses. */
KOV_API int sm_ldb_putfield(int entry, const char* block, const char* text);
KOV_API int sm_o_ldb_putfield(int entry, int occurrence, const char* block, const char* text);
KOV_API int sm_n_ldb_putfield(const char* entry, const char* block, const char* text);
KOV_API int sm_i_ldb_putfield(const char* entry, int occurrence, const char* block, const char* text);
KOV_API int sm_ldb_h_putfield(int entry, int handle, const char* text);
KOV_API int sm_o_ldb_h_putfield(int entry, int occurrence, int handle, const char* text);
KOV_API int sm_n_ldb_h_putfield(const char* entry, int handle, const char* text);
KOV_API int sm_i_ldb_h_putfield(const char* entry, int occurrence, int handle, const char* text);

/* Copies the entries of the active blocks into the fields and groups of the current screen. With `keep_initial`, a
 * screen that is just being opened keeps its initial data where the entry is empty. */
KOV_API int sm_allget(int keep_initial);
/* Copies the fields of the current screen into their entries. */
KOV_API int sm_lstore(void);

/* The same for one field of the current screen and one block, active or not. */
KOV_API int sm_h_ldb_fld_get(int keep_initial, int handle, int field);
KOV_API int sm_n_ldb_fld_get(int keep_initial, const char* block, int field);
KOV_API int sm_h_ldb_n_fld_get(int keep_initial, int handle, const char* field);
KOV_API int sm_n_ldb_n_fld_get(int keep_initial, const char* block, const char* field);
KOV_API int sm_h_ldb_fld_store(int handle, int field);
KOV_API int sm_n_ldb_fld_store(const char* block, int field);
KOV_API int sm_h_ldb_n_fld_store(int handle, const char* field);
KOV_API int sm_n_ldb_n_fld_store(const char* block, const char* field);
